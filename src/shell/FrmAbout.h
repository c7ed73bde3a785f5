#pragma once
// The about box: name, version and what the system does.

#include <QDialog>

namespace shell {

class FrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit FrmAbout(QWidget* parent = nullptr);
};

} // namespace shell
