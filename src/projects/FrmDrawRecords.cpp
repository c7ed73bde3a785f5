/*
 * Builds the draw-records dialog for one project: openFor creates it, has Qt delete it when it is
 * closed and opens it window-modally, so the caller gets control back at once; the constructor
 * only stores its inputs and sets the object name and title.
 */
#include "projects/FrmDrawRecords.h"

namespace projects {

FrmDrawRecords* FrmDrawRecords::openFor(shell::Session& session, const QString& projectId, const QString& draft,
                                        const QString& projectName, QWidget* parent) {
    auto* view = new FrmDrawRecords(session, projectId, draft, projectName, parent);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->open();
    return view;
}

FrmDrawRecords::FrmDrawRecords(shell::Session& session, QString projectId, QString draft, QString projectName,
                               QWidget* parent)
    : QDialog(parent), m_session(session), m_projectId(std::move(projectId)), m_draft(std::move(draft)),
      m_projectName(std::move(projectName)) {
    setObjectName(QStringLiteral("frmDrawRecords"));
    setWindowTitle(QStringLiteral("抽取记录"));
}

} // namespace projects
