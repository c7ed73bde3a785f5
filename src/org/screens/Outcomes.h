#pragma once
// How the organisation's forms answer a rule's outcome: the message through
// the prompter, and the focus on the input a refusal is about.

#include "rules/Outcome.h"

#include <QWidget>
#include <utility>
#include <vector>

namespace org {

// A rule's input name and the object name of the control that holds it.
using InputControls = std::vector<std::pair<QString, QString>>;

// The typed account's inputs, named alike on both account forms.
const InputControls& accountControls();

// Puts the focus on the control of the input a refusal names (nothing when
// it names none); a text box that holds text has it selected, to be typed
// over.
void focusRefused(QWidget* root, const rules::Outcome& outcome, const InputControls& controls);

} // namespace org
