#pragma once
// Qt's own Chinese translations, so the standard dialogs (file dialogs, the
// print preview, message box buttons) speak the language of the program.

class QCoreApplication;

namespace shell {

// Loads qtbase_zh_CN from Qt's translation folder into the application; false
// when it is not installed (the dialogs then stay in English).
bool installQtTranslations(QCoreApplication& app);

} // namespace shell
