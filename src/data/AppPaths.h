#pragma once
// The application folder: where ProSys.mdb, the templates and the exported
// workbooks live. Taken from one place so tests run in a temporary folder.
//
// Run from its build folder the program keeps everything beside its
// executable. Installed (the executable in <prefix>/bin, the templates in
// <prefix>/share/quorva and none beside it) the database and the exports live
// in the user's writable application data folder and the templates are read
// from the installed share folder. This class alone decides: every caller asks
// file(name), and the template names are answered from the template folder.

#include <QString>

namespace data {

class AppPaths {
public:
    AppPaths() = default;
    explicit AppPaths(QString folder);
    static AppPaths ofExecutable(); // the running program's folders (see above)
    // The folder of `databaseFile`, with that file (of any name) as its
    // database: the command-line tools work on the file they are given.
    static AppPaths ofDatabase(const QString& databaseFile);

    const QString& folder() const { return m_folder; }
    // folder + "/" + name; a template's name gives its file in templateFolder.
    QString file(const QString& name) const;
    const QString& templateFolder() const { return m_templateFolder; }
    // Installed: the data folder is the user's, the templates are shared.
    bool installed() const { return m_templateFolder != m_folder; }
    QString database() const { return file(m_database); }

    static QString databaseName() { return QStringLiteral("ProSys.mdb"); }
    static QString projectTemplateName() { return QStringLiteral("ProExpert_Plate.xlsx"); }
    static QString importTemplateName() { return QStringLiteral("ExpertMsg_Plate.xlsx"); }
    static bool isTemplateName(const QString& name);
    // The installed share folder of a program in <prefix>/bin: <prefix>/share/quorva.
    static QString installedTemplateFolder(const QString& executableFolder);

private:
    QString m_folder;
    QString m_templateFolder = m_folder;
    QString m_database = databaseName();
};

// The database key: the setting QUORVA_DB_KEY, by default the six digits the
// database has always been opened with.
QString databaseKey();
// Those six digits. They are published, so a file still under them is as
// good as unencrypted to anyone who has read them.
QString defaultDatabaseKey();

} // namespace data
