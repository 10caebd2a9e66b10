#pragma once

#include <QWidget>

#include <memory>

namespace Ui
{
class ShorteningDialog;
}

// The small window that asks for a shortening coefficient from 1 to 4. OK takes a number in
// that range and closes; a number outside it is refused with a message and the dialog stays.
// Every close reports through CloseSignal; the asking window reads isAccepted and coefficient.
// GUI thread.
class ShorteningDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr float lowest = 1.f;
    static constexpr float highest = 4.f;

    explicit ShorteningDialog(QWidget *parent = nullptr);
    ~ShorteningDialog() override;

    bool isAccepted() const { return m_accepted; }
    float coefficient() const { return m_coefficient; }

signals:
    void CloseSignal(ShorteningDialog *dialog);

public slots:
    void on_bOk_clicked();
    void on_bCancel_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::ShorteningDialog> ui;
    bool m_accepted = false;
    float m_coefficient = 0.f;
};
