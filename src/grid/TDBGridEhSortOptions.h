#pragma once
// The grid's sort options: a default sort, the last sort kept in the grid's LASTSORT file,
// replacement rules for the sort columns and a jump to the first record after sorting.
// The grid holds one by value.
#include <QString>

class TCustomDBGridEh;
class TDataSet;
class TDataSource;

class TDBGridEhSortOptions
{
public:
    explicit TDBGridEhSortOptions(TCustomDBGridEh *aGrid);
    TDBGridEhSortOptions(const TDBGridEhSortOptions &) = delete;
    // Copies the published properties; the grid stays this object's own.
    TDBGridEhSortOptions &operator=(const TDBGridEhSortOptions &other);

    const QString &DefaultSort() const { return FDefaultSort; }
    void SetDefaultSort(const QString &value) { FDefaultSort = value; }
    const QString &ReplaceSort() const { return FReplaceSort; }
    void SetReplaceSort(const QString &value) { FReplaceSort = value; }
    bool SaveLastSort() const { return FSaveLastSort; }
    void SetSaveLastSort(bool value) { FSaveLastSort = value; }
    bool GotoFirstAfterSort() const { return FGotoFirstAfterSort; }
    void SetGotoFirstAfterSort(bool value) { FGotoFirstAfterSort = value; }

    TDataSource *GetDataSource() const;
    TCustomDBGridEh *Grid() const { return FGrid; }

    // The data opened: the saved last sort, else the default sort; a file kept while saving is
    // off is deleted.
    void DoLoadFirstSort();
    // Keeps a sort command text as the LASTSORT file's lines (only with SaveLastSort).
    void DoSaveLastSort(const QString &aCmdStr);
    // The grid's sort step, before the local sort: the sort column becomes the part colours'
    // field, and a dataset the server sorts gets its sort text.
    void BeforeApplySorting();
    // Sets the sort markers from a sort command text ("[A]=DESC,B=ASC"); true when a column
    // got a marker. The grid then applies the sort.
    bool ExecSortCommand(const QString &SortCommandList);

private:
    TCustomDBGridEh *FGrid;
    QString FDefaultSort;
    QString FReplaceSort;
    bool FSaveLastSort = false;
    bool FGotoFirstAfterSort = false;
};

// The sort text of the grid's marked columns in sort order: "[A], [B] DESC".
QString BuildSortingString(const TCustomDBGridEh &Grid);
// "[A], [B] DESC" -> "A=ASC,B=DESC".
QString SortStringToCmdStr(const QString &S);
// The sort text with every column that has a rule replaced by the rule's columns, in the
// rule's directions for an ascending column and the opposite ones for a descending one.
QString ReplaceSortString(const QString &S, const QString &Rules);
// The tail of the sort step for a dataset the server sorts: keeps the user's sort, applies the
// replacement rules and sets the dataset's sort.
void ApplySortToADODataSet(TCustomDBGridEh *Grid, TDataSet *DataSet, const QString &SortString);
