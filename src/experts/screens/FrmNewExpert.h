#pragma once
// frmNewExpert: a new expert (NavState::NewExpert), or a temporary expert
// drawn at once for the project being created (NewProTemporaryExpert) or
// completed (ProListModifyTemporaryExpert).

#include "shell/Screen.h"

#include <QLabel>
#include <QPushButton>

namespace experts {

class ExpertForm;

class FrmNewExpert : public shell::Screen {
    Q_OBJECT
public:
    explicit FrmNewExpert(shell::Session& session);

    enum class Mode { New, TemporaryForNew, TemporaryForUpdate };
    static Mode modeOf(shell::NavState navState);
    Mode mode() const { return m_mode; }

protected:
    void load() override;
    void activate() override;

private:
    bool temporary() const { return m_mode != Mode::New; }
    void Save();
    void Clear();
    void Back();

    ExpertForm* m_form = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_back = nullptr;
    QLabel* m_saved = nullptr; // labSaved: the expert the last save added
    Mode m_mode = Mode::New;
};

} // namespace experts
