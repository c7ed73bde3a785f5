/*
 * Maps a rule's refusal to a control. focusRefused finds the pair whose input name matches the
 * outcome's input, looks the control up by object name under root and focuses it. accountControls
 * gives the shared input-to-control pairs of the account forms.
 */
#include "org/screens/Outcomes.h"

#include <QLineEdit>

namespace org {

const InputControls& accountControls() {
    static const InputControls controls{{QStringLiteral("user"), QStringLiteral("txtUser")},
                                        {QStringLiteral("password"), QStringLiteral("txtPwd")},
                                        {QStringLiteral("confirmation"), QStringLiteral("txtPwdCheck")}};
    return controls;
}

void focusRefused(QWidget* root, const rules::Outcome& outcome, const InputControls& controls) {
    if (outcome.input().isEmpty())
        return;
    // The first matching pair decides; a later pair with the same input name is never reached.
    for (const auto& [input, control] : controls) {
        if (input != outcome.input())
            continue;
        auto* w = root->findChild<QWidget*>(control);
        // A named input whose control is not under root ends the search with nothing focused.
        if (!w)
            return;
        w->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->text().trimmed().isEmpty())
            edit->selectAll();
        return;
    }
}

} // namespace org
