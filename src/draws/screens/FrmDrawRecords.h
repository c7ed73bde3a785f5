#pragma once
// frmDrawRecords "抽取记录": the sealed draw records of one project, each with
// the result of its check, printed and exported like the other reports.

#include "draws/rules/DrawRecordReport.h"
#include "shell/ReportView.h"
#include "shell/Session.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace draws {

class FrmDrawRecords : public QDialog {
    Q_OBJECT
public:
    // Opens the view (window-modal, not blocking) over `parent` for the saved
    // project `projectId`, or for the unsaved one of `draft`.
    static FrmDrawRecords* openFor(shell::Session& session, const QString& projectId, const QString& draft,
                                   const QString& projectName, QWidget* parent);

    FrmDrawRecords(shell::Session& session, QString projectId, QString draft, QString projectName,
                   QWidget* parent = nullptr);

    // The records as shown, with their checks.
    const rules::draws::ProjectRecords& records() const { return m_records; }
    QTableWidget* table() const { return m_table; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Spreads the table's width over the columns.
    void fitColumns();
    // Reads the records from the file again and shows them.
    void reload();
    void showRecords();
    void runReport(shell::ReportMode mode);

    shell::Session& m_session;
    QString m_projectId;
    QString m_draft;
    QString m_projectName;
    rules::draws::ProjectRecords m_records;
    QLabel* m_labProject = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_labSummary = nullptr;
    QPushButton* m_cmdPreview = nullptr;
    QPushButton* m_cmdExcel = nullptr;
    QPushButton* m_cmdClose = nullptr;
};

} // namespace draws
