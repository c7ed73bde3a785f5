#pragma once
// The description panel: the entries of one navigation group, each with a
// sentence on what it does.

#include "shell/Screen.h"

namespace shell {

class FrmDisMsg : public Screen {
    Q_OBJECT
public:
    explicit FrmDisMsg(Session& session);
    void showGroup(int headingIndex);

protected:
    void load() override;
    void activate() override;

private:
    QLabel* m_sub[3];
    QLabel* m_text[3];
};

} // namespace shell
