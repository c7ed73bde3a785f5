#pragma once
// frmDrawRecords "抽取记录": the sealed draw records of one project, each with
// the result of its check, printed and exported like the other reports.

#include "shell/Session.h"

#include <QDialog>

namespace projects {

class FrmDrawRecords : public QDialog {
    Q_OBJECT
public:
    // Opens the view (window-modal, not blocking) over `parent` for the saved
    // project `projectId`, or for the unsaved one of `draft`.
    static FrmDrawRecords* openFor(shell::Session& session, const QString& projectId, const QString& draft,
                                   const QString& projectName, QWidget* parent);

    FrmDrawRecords(shell::Session& session, QString projectId, QString draft, QString projectName,
                   QWidget* parent = nullptr);

private:
    shell::Session& m_session;
    QString m_projectId;
    QString m_draft;
    QString m_projectName;
};

} // namespace projects
