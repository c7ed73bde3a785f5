#pragma once
// frmExpertListUpd: changes the expert chosen by "[修改]" in the expert list
// (NavState::ExpertListModify) in the same form as the editor.

#include "experts/screens/ExpertsContext.h"
#include "shell/Screen.h"

#include <QPushButton>
#include <memory>

namespace experts {

class ExpertForm;

class FrmExpertListUpd : public shell::Screen {
    Q_OBJECT
public:
    FrmExpertListUpd(shell::Session& session, std::shared_ptr<ExpertsContext> context);

protected:
    void load() override;
    void activate() override;

private:
    void Save();
    void Clear();
    void Back();

    std::shared_ptr<ExpertsContext> m_context;
    QString m_id; // the expert shown
    QStringList m_loaded; // the expert as the form showed him
    ExpertForm* m_form = nullptr;
};

} // namespace experts
