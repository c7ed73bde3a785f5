#pragma once
// frmNewPro: a new project with the experts drawn for it. Nothing of the
// project is stored before "完成"; the screen keeps what it holds across
// visits to other screens.

#include "projects/screens/ProjectEditor.h"

namespace projects {

class FrmNewPro : public ProjectEditor {
    Q_OBJECT
public:
    explicit FrmNewPro(shell::Session& session, QWidget* parent = nullptr);

    // A typed project name that was not saved.
    bool hasPendingWork() const override;
    // The exit routine's save: the same rows as "完成", without a message.
    bool savePendingWork() override;
    // "抽取专家" chosen after the shown project was saved: a fresh form.
    void enteredFromNavigation() override;

protected:
    void load() override;
    void activate() override;
    void save() override;
    QString projectId() const override { return {}; }

private:
    void clearForm();
    void nameEdited();
    bool storeProject(bool announce);
};

} // namespace projects
