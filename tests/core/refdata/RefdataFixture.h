#pragma once
// Helpers of the reference-data tests: the build's app package, a swapped package folder, and
// small region stores made with the importer.
#include "core/refdata/CityDataManager.h"
#include "core/refdata/ManagedObjectContext.h"
#include "platform/Paths.h"
#include "platform/Sandbox.h"
#include "support/Harness.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace refdatatest {

// The build's app package, where the region store and the card table are generated: $MIRAVO_BUNDLE
// (set by CTest) or <build>/bundle beside the tests folder when a test program is run by hand.
inline QString buildBundle()
{
    const QString env = qEnvironmentVariable("MIRAVO_BUNDLE");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bundle")).absolutePath();
}

// Points the app package at a folder for the life of the object, then back at the build's package.
// Services holding package data are started afresh on both sides (as in a new sandbox).
class PackageSwap {
public:
    explicit PackageSwap(const QString &dir)
    {
        kit::Paths::setBundle(dir);
        kit::Sandbox::reset(test::sandboxHome());
    }
    ~PackageSwap()
    {
        kit::Paths::setBundle(buildBundle());
        kit::Sandbox::reset(test::sandboxHome());
    }
};

// Every test of these suites reads the build's package.
class RefdataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::Paths::setBundle(buildBundle());
        ASSERT_TRUE(QFileInfo::exists(buildBundle() + QStringLiteral("/cityData.sqlite")))
            << "the region store is built into " << buildBundle().toStdString();
        ASSERT_TRUE(QFileInfo::exists(buildBundle() + QStringLiteral("/cardBin.plist")));
    }
};

// Writes text to a file, creating its folder.
inline void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Builds a region store at path from cityCode.json text with the importer.
inline void makeStore(const QString &path, const QByteArray &cityCodeJson)
{
    QTemporaryDir dir;
    const QString json = dir.filePath(QStringLiteral("cityCode.json"));
    writeFile(json, cityCodeJson);
    QString error;
    auto context = ManagedObjectContext::createStore(path, &error);
    ASSERT_TRUE(context) << error.toStdString();
    ASSERT_TRUE(CityDataManager::parseJSONDataToCoreData(json, context));
}

using test::LogCapture;

} // namespace refdatatest
