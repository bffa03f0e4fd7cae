#pragma once
// The app's sandbox: a home folder with Documents, Library, Caches and tmp, and the app package
// (the resources folder) read-only beside it.
#include <QString>

namespace kit {

class Paths {
public:
    // The home folder: set by setHome (tests, --home), else $MIRAVO_HOME, else the user's data
    // folder; made ready as setHome does when first asked for.
    static QString home();
    // Creates the four folders. The home and its folders get mode 0700, all files in them 0600,
    // whatever modes they had (links and what other users own are left alone).
    static void setHome(const QString &dir);
    static QString documents();
    static QString library();
    static QString caches();
    static QString tmp();
    // The app package: $MIRAVO_BUNDLE, else "bundle" beside the executable, else the source resources.
    static QString bundle();
    static void setBundle(const QString &dir);
    // A file of the app package, or empty when it is not there.
    static QString bundleFile(const QString &name);
    // True when child, once cleaned, stays inside folder (server-supplied names must not escape).
    static bool isInside(const QString &folder, const QString &child);

    // Makes $XDG_RUNTIME_DIR name a folder only this user can reach (a real folder owned by the
    // user, mode 0700) and returns it: kept when it already does, else "miravo-runtime-<uid>" in
    // the temporary folder (made, or its mode mended, when it is ours), else a fresh unique
    // folder there. Called before the application is made, so that Qt has no cause to warn and
    // fall back. Empty when no folder could be made (the variable is left as it was).
    static QString ensureRuntimeDirectory();
};

} // namespace kit
