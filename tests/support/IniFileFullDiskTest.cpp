// The settings file on a full file system: a save that cannot be written completely leaves the old
// file exactly as it was, leaves no temporary file behind, and reports the failure to its caller.
// The full file system is a preloaded library in a helper process (see FullDiskShim.c).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct SaveOutcome
{
    int exitCode;
    QString error;
};

SaveOutcome SaveOnFullDisk(const QString &dir, const QString &file, const char *mode)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MIRDANE_FULL_DISK_SHIM));
    env.insert(QStringLiteral("MIRDANE_FULL_DISK_DIR"), QDir(dir).canonicalPath());
    env.insert(QStringLiteral("MIRDANE_FULL_DISK_MODE"), QString::fromLatin1(mode));
    // Under the address sanitizer the preloaded library comes before its runtime.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(MIRDANE_INI_SAVE_PROBE), {file, QStringLiteral("新的值")});
    EXPECT_TRUE(probe.waitForFinished(30000));
    return {probe.exitCode(), QString::fromLocal8Bit(probe.readAllStandardError()).trimmed()};
}

TEST(IniFileFullDiskTest, AFailedSaveKeepsTheOldFileAndReportsIt)
{
    const QByteArray before("[SYS]\r\nHIST=1\r\nCODE=41\r\n");
    for (const char *mode : {"write", "short", "fsync", "close", "none"}) {
        SCOPED_TRACE(mode);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString file = tmp.filePath(QStringLiteral("MIRDANE.ini"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        const SaveOutcome outcome = SaveOnFullDisk(tmp.path(), file, mode);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("MIRDANE.ini")});
        if (QByteArray(mode) == "none") {
            // The same helper without a fault writes the value: the fault alone makes the difference.
            EXPECT_EQ(outcome.exitCode, 0) << outcome.error.toStdString();
            EXPECT_TRUE(after.contains("HIST=")) << after.toStdString();
            EXPECT_NE(after, before);
            continue;
        }
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("Unable to write to"))) << outcome.error.toStdString();
        EXPECT_TRUE(outcome.error.contains(file)) << outcome.error.toStdString();
        EXPECT_EQ(after, before);
    }
}

} // namespace
