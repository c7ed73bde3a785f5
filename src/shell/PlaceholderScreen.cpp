/*
 * A screen whose body is one centred label with a fixed notice, titled from the navigation path
 * each time it is activated.
 */
#include "shell/PlaceholderScreen.h"

#include "shell/Navigation.h"

namespace shell {

PlaceholderScreen::PlaceholderScreen(Session& s, const QString& name) : Screen(s, name) {
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    body()->addWidget(m_text, 1);
}

void PlaceholderScreen::activate() {
    const QStringList segments = navSegments(session.navState);
    // An empty path gives value(-1), which is an empty title.
    setTitle(segments.value(segments.size() - 1));
    m_text->setText(QStringLiteral("此功能正在建设中。"));
}

} // namespace shell
