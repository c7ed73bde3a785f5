#pragma once
// 数据的导入与导出: the import template download, the upload that replaces
// the expert register, and the backup and replacement of ProSys.mdb.

#include "shell/Screen.h"

#include <QPushButton>

namespace transfer {

class FrmDataInOut : public shell::Screen {
    Q_OBJECT
public:
    explicit FrmDataInOut(shell::Session& session, QWidget* parent = nullptr);

    void cmdDownLoadExp_Click();
    void cmdUpExp_Click();
    void cmdDBBak_Click();
    void cmdDBUpd_Click();

protected:
    void load() override;

private:
    QWidget* panel(int index, const QString& heading, const QString& op1, const QString& op2, QPushButton* button1,
                   QPushButton* button2, const QString& label1, const QString& label2);
    // Shows the outcome of a file operation: a success as information, a
    // refusal under the operation's caption, a failure of the file system as a
    // plain note under it. True when the operation was done.
    bool showFileOutcome(const rules::Outcome& outcome, const QString& caption);
    // Shows the outcome of a step of the upload; a failure names the upload in
    // the caption. True when the step was done.
    bool showUploadOutcome(const rules::Outcome& outcome);

    QPushButton* m_download = nullptr;
    QPushButton* m_upload = nullptr;
    QPushButton* m_backup = nullptr;
    QPushButton* m_replace = nullptr;
};

} // namespace transfer
