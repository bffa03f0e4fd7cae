#pragma once
// Deployment values the app leaves open: one settings file plus environment overrides.
// A key "server/baseUrl" is overridden by the environment variable MIRAVO_SERVER_BASEURL.
#include <QString>
#include <QVariant>

namespace kit {

class Config {
public:
    // The value of key: the environment override, else the settings file, else fallback.
    static QVariant value(const QString &key, const QVariant &fallback = {});
    static QString string(const QString &key, const QString &fallback = {});
    // Replace the settings file (default: $MIRAVO_CONFIG, else miravo.ini in the home folder).
    static void setFile(const QString &path);
    // Values set here win over everything else; tests use them.
    static void setOverride(const QString &key, const QVariant &value);
    static void clearOverrides();

    // Frequently used values.
    static QString serverBaseUrl();   // default http://127.0.0.1:8808
};

} // namespace kit
