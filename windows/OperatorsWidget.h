#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui
{
class OperatorsWidget;
}

// The editor of the operator names that the parameters window offers. Made without a
// parent for one editing, application-modal; it deletes itself when it closes.
// Every way of closing it emits Closing exactly once; the receiver takes operatorNames()
// and currentRow() only when accepted is set, and must not delete the editor itself.
class OperatorsWidget : public QWidget
{
    Q_OBJECT

public:
    OperatorsWidget(const QStringList &operators, int currentRow, QWidget *parent = nullptr);
    ~OperatorsWidget() override;

    /// The list's current row, -1 when there is none.
    int currentRow() const;

    /// The names of all rows in list order.
    QStringList operatorNames() const;

    /// Set only by OK: the user wants the edited list.
    bool accepted = false;

signals:
    void Closing(OperatorsWidget *paramwnd);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_bAdd_clicked();
    void on_bEdit_clicked();
    void on_bDelete_clicked();
    void on_bOk_clicked();
    void on_bCancel_clicked();

private:
    std::unique_ptr<Ui::OperatorsWidget> ui;
    bool m_closingSent = false;
};
