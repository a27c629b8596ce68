/*
 * ProgramFolderTest gives each test a fresh temporary folder, points the program's executable path
 * into it, and restores the path afterwards. It adds helpers to build paths there and to write and
 * read raw bytes. RecordingDesktop implements shell::Desktop by logging every request with its
 * arguments and answering from fields the test sets, so tests can assert on exactly what was
 * asked.
 */
#pragma once
// Test scaffolding: a program folder of its own in a temporary folder, and a
// desktop that records what it is asked instead of starting anything.
#include "platform/shell/Desktop.h"
#include "support/ProgramPath.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The executable path ends in app/MIRDANE, so anything derived from the program's folder
        // resolves under tmp/app. The folder itself is not created here.
        support::SetExecutablePath(tmp.path() + QStringLiteral("/app/MIRDANE"));
    }
    // An empty path resets the override, so later code sees the real program path again.
    void TearDown() override { support::SetExecutablePath({}); }

    QString Path(const QString &relative) const { return tmp.path() + u'/' + relative; }

    // A failed assertion here returns only from this helper; the calling test carries on unless it
    // checks for the fatal failure.
    static void WriteBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    static QByteArray ReadBytes(const QString &path)
    {
        QFile f(path);
        // A missing or unreadable file yields the text <missing>, so a comparison with expected
        // content, even empty content, fails visibly.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir tmp;
};

class RecordingDesktop : public shell::Desktop
{
public:
    bool Open(const QString &target, const QString &params, const QString &workDir) override
    {
        // Each call is logged as its name followed by its arguments, in order.
        calls << QStringList{QStringLiteral("Open"), target, params, workDir};
        return result;
    }
    bool Reveal(const QString &file) override
    {
        calls << QStringList{QStringLiteral("Reveal"), file};
        return result;
    }
    bool RunAndWait(const QString &target, const QString &params, const QString &workDir, bool show) override
    {
        calls << QStringList{QStringLiteral("RunAndWait"), target, params, workDir,
                             show ? QStringLiteral("show") : QStringLiteral("hide")};
        return result;
    }
    bool PlaySound(const QString &file) override
    {
        calls << QStringList{QStringLiteral("PlaySound"), file};
        return result;
    }
    bool Power(shell::PowerAction action) override
    {
        // The action is logged as its integer value.
        calls << QStringList{QStringLiteral("Power"), QString::number(int(action))};
        return result;
    }
    // A fixed idle time, so callers can check that the value passes through unchanged.
    quint32 IdleMilliseconds() override { return 1234; }
    QString DesktopFolder() override { return desktop; }
    std::optional<QString> PickFolder(const QString &start, const QString &title, const QString &root) override
    {
        calls << QStringList{QStringLiteral("PickFolder"), start, title, root};
        return picked;
    }

    // result answers every logged call, while desktop and picked answer DesktopFolder and
    // PickFolder.
    bool result = true;
    QString desktop;
    std::optional<QString> picked;
    QList<QStringList> calls;
};
