#pragma once
// Stands in for a function screen that this build does not provide yet.

#include "shell/Screen.h"

namespace shell {

class PlaceholderScreen : public Screen {
    Q_OBJECT
public:
    PlaceholderScreen(Session& session, const QString& name);

protected:
    void activate() override;

private:
    QLabel* m_text;
};

} // namespace shell
