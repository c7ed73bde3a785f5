#pragma once
// Which database the program uses: the encrypted file of the application
// folder, unless a PostgreSQL server is configured by its connection string
// (or service name). The environment variable QUORVA_DB_URL wins over the
// choice the connection dialog stores in the user's settings.

#include <QString>

namespace data {
class DataStore;
class DbError;
} // namespace data

namespace shell {

inline const QString kServerUrlVariable = QStringLiteral("QUORVA_DB_URL");

// The connection string the environment sets; empty when it sets none.
QString environmentServerUrl();
// The server the program uses: the environment's, else the stored choice;
// empty for the file.
QString configuredServerUrl();
// Stores the connection dialog's choice (empty: the file); false when the
// settings cannot be written. A connection string holding a password is
// never stored: false, and nothing changes.
bool storeServerUrl(const QString& url);

// Why `url` cannot be chosen as the server's connection string, as the user
// is told; empty when it can.
QString serverUrlRefusal(const QString& url);
// Why the configured server (the environment's, else the stored choice)
// cannot be used, as the user is told before anything connects: a
// connection string holding a password, or one that cannot be read; empty
// when it can (or the file is used). The string itself is never repeated.
QString configuredServerRefusal();

// What the user is told when the database cannot be used: the message and,
// on the next line, the engine's own words.
QString failureText(const data::DbError& error);

// Where the data is: the file (its path and key) or, when `serverUrl` is set,
// the database on that server.
struct DatabaseLocation {
    QString path;
    QString key;
    QString serverUrl;
    bool onServer() const { return !serverUrl.isEmpty(); }
    static DatabaseLocation of(const data::DataStore& store);
};

} // namespace shell
