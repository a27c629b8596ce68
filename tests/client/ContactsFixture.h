/*
 * Supplies the test data for the contacts form. Four contact rows go through a driver keyed on
 * LinkCode, and two duty rows feed the duties memory table that dutyList exposes. Bind gives a
 * caller's memory table the contacts' fields and points it at the same driver. Members are
 * destroyed in reverse order of declaration, so every source outlives the driver that points to
 * it, and duties outlives dutyList.
 */
#pragma once
// A contacts table as the contacts form edits it: a memory table fed through a data driver
// (LinkCode key, name, duty code, phone, amount), and the duty list a lookup box shows.
#include "common/RowsProvider.h"

#include "platform/data/TDataSetDriverEh.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TMemTableEh.h"

struct ContactsData
{
    RowsProvider source;
    TDataSetDriverEh driver{QStringLiteral("DataSetDriverEh1")};
    RowsProvider dutySource;
    TDataSetDriverEh dutyDriver{QStringLiteral("DD_Duty")};
    TMemTableEh duties{QStringLiteral("MM_Duty")};
    TDataSource dutyList{QStringLiteral("DS_Duty")};

    ContactsData()
    {
        // Each column is a name, a type and a size. Text columns have a size of 64 and the others
        // 0.
        source.columns = {{QStringLiteral("LinkCode"), ftInteger, 0},
                          {QStringLiteral("LinkName"), ftWideString, 64},
                          {QStringLiteral("DutyCode"), ftInteger, 0},
                          {QStringLiteral("PhoneNumber"), ftWideString, 64},
                          {QStringLiteral("Amount"), ftBCD, 0}};
        const char *names[] = {"张三", "李四", "王五", "赵六"};
        // The rows have LinkCode 1 to 4 and DutyCode 1, 2, 1, 2, so every row finds its duty. The
        // fourth row has phone 0571-88003 and amount 3.5, which is given as text for the BCD
        // column.
        for (int i = 0; i < 4; ++i)
            source.rows.push_back({QVariant(qlonglong(i + 1)), QVariant(QString::fromUtf8(names[i])),
                                   QVariant(qlonglong(1 + i % 2)), QVariant(QStringLiteral("0571-8800%1").arg(i)),
                                   QVariant(QStringLiteral("%1.5").arg(i))});
        driver.SetProviderDataSet(&source);
        // LinkCode is the key by which the driver finds rows.
        driver.SetKeyFields(QStringLiteral("LinkCode"));
        dutySource.columns = {{QStringLiteral("DutyCode"), ftInteger, 0},
                              {QStringLiteral("DutyName"), ftWideString, 64}};
        dutySource.rows = {{QVariant(qlonglong(1)), QVariant(QStringLiteral("总经理"))},
                           {QVariant(qlonglong(2)), QVariant(QStringLiteral("统计员"))}};
        dutyDriver.SetProviderDataSet(&dutySource);
        // The duty list is wired up fully here. The contacts' own table is left for Bind.
        duties.SetDataDriver(&dutyDriver);
        dutyList.SetDataSet(&duties);
    }

    // Gives a memory table the contacts' fields and driver.
    void Bind(TMemTableEh &table)
    {
        // The fields match the source's columns in name, type, size and order.
        table.AddField(QStringLiteral("LinkCode"), ftInteger);
        table.AddField(QStringLiteral("LinkName"), ftWideString, 64);
        table.AddField(QStringLiteral("DutyCode"), ftInteger);
        table.AddField(QStringLiteral("PhoneNumber"), ftWideString, 64);
        table.AddField(QStringLiteral("Amount"), ftBCD);
        // Every table bound this way shares the one contacts driver.
        table.SetDataDriver(&driver);
    }
};
