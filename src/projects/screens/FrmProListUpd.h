#pragma once
// frmProListUpd: completes a project that was saved without experts. The
// stored project is shown read-only; the experts drawn in this visit are
// stored with it on "完成".

#include "projects/screens/ProjectEditor.h"

namespace projects {

class FrmProListUpd : public ProjectEditor {
    Q_OBJECT
public:
    explicit FrmProListUpd(shell::Session& session, QWidget* parent = nullptr);

protected:
    void load() override;
    void activate() override;
    void save() override;
    QString projectId() const override;

private:
    void showProject();
    void back();

    QString m_biddersShownFor; // the project whose stored bidders the box shows
};

} // namespace projects
