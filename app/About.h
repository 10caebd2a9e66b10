#pragma once

#include <QWidget>

#include <memory>

namespace Ui
{
class About;
}

// The About box of the Help menu: program title, version, logo, a notice line and a Close
// button (Escape closes it too). A new one is made for each use, shown without a parent and
// deleted when it closes.
class About : public QWidget
{
    Q_OBJECT

public:
    explicit About(QWidget *parent = nullptr);
    ~About() override;

private:
    std::unique_ptr<Ui::About> ui;
};
