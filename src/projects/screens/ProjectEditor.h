#pragma once
// The layout and behaviour the new-project screen and the project
// modification screen share: the ten project fields, the drawn-expert list
// with "[删除]", and the buttons to draw, create temporary experts, save,
// preview and export.

#include "draws/rules/DrawRules.h"
#include "lists/PagedList.h"
#include "projects/screens/ProjectWidgets.h"
#include "projects/rules/ProjectRules.h"
#include "shell/ReportView.h"
#include "shell/Screen.h"

#include <QPlainTextEdit>

namespace lists {
class ElidedLabel;
} // namespace lists

namespace projects {

class ProjectEditor : public shell::Screen {
    Q_OBJECT
public:
    enum class Kind { NewProject, Modification };

    ProjectEditor(shell::Session& session, const QString& name, Kind kind, QWidget* parent = nullptr);

    // What the screen shows, as the rules take it.
    rules::projects::ProjectEntry entry() const;
    // The eleven values of a project_msg row after Id, from what the screen shows.
    QStringList SetProTemp() const;
    // This screen's drawn-expert list (kept in the session).
    rules::DrawnList& drawn() const;
    lists::PagedList* drawnList() const { return m_list; }
    // The project this screen draws for, from what it shows.
    rules::draws::DrawTarget target() const;

protected:
    void load() override;
    // Shows the drawn-expert list from its first page.
    void renderDrawn();
    // Department and manager pick-lists from the caches, first items shown.
    void fillPickLists();
    void fillDepartments();
    // Focus on the project name after a refusal about it.
    void focusOnRefusal(const rules::Outcome& outcome);
    // The bidding companies box, and what it holds.
    void setBidders(const QStringList& bidders);
    QStringList bidders() const;
    // Shows how many alternates can still fill a seat.
    void showAlternates();
    // The project's Id for its draw records; empty while unsaved.
    virtual QString projectId() const = 0;

    virtual void save() = 0; // "完成"

    ProjectFields m_fields;
    lists::PagedList* m_list = nullptr;
    QPushButton* m_cmdSelExpert = nullptr;
    QPushButton* m_cmdNewLinExp = nullptr;
    QPushButton* m_cmdClear = nullptr;
    QPushButton* m_cmdLinSave = nullptr; // new-project screen only
    QPushButton* m_cmdSave = nullptr;
    QPushButton* m_cmdPreview = nullptr;
    QPushButton* m_cmdExcel = nullptr;
    QPushButton* m_cmdBack = nullptr; // modification screen only
    QPushButton* m_cmdFillAlternate = nullptr;
    QPushButton* m_cmdDrawRecords = nullptr;
    lists::ElidedLabel* m_labAlternates = nullptr;
    QPlainTextEdit* m_txtBidders = nullptr;
    const Kind m_kind;

private:
    void removeDrawn(qsizetype row);
    void fillFromAlternate();
    void openDrawRecords();
    bool checkName();
    bool checkForReport();
    void preview();
    void exportExcel();
    void runReport(shell::ReportMode mode, const QString& path);
    void openDrawing();
    void openTemporaryExpert();
};

} // namespace projects
