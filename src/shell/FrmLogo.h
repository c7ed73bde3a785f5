#pragma once
// The banner above the working area.

#include <QWidget>

namespace shell {

class FrmLogo : public QWidget {
    Q_OBJECT
public:
    explicit FrmLogo(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

} // namespace shell
