/*
 * Base for the shell tests. Each test gets a fresh temporary folder, plus helpers to build paths
 * in it, write executable sh scripts there and read files back.
 */
#pragma once
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ShellTest : public ::testing::Test
{
protected:
    // Stops the test before any helper could build paths from a folder that was not made.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString Path(const QString &name) const { return tmp.path() + u'/' + name; }

    // A small shell script, made executable.
    QString Script(const QString &name, const QByteArray &body) const
    {
        const QString path = Path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened reads as "<missing>", so a failed comparison shows a
        // readable value.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir tmp;
};
