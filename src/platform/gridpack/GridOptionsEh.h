#pragma once
// Option sets and small enumerations of the data grid. Enumerators keep the order of
// the grid pack's own sets, so a set's integer value is the one a form file stores.
#include "platform/gridpack/EnumSetEh.h"

enum TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect
};
using TDBGridOptions = EnumSetEh<TDBGridOption>;

enum TDBGridEhOption {
    dghFixed3D,
    dghFrozen3D,
    dghFooter3D,
    dghData3D,
    dghResizeWholeRightPart,
    dghHighlightFocus,
    dghClearSelection,
    dghFitRowHeightToText,
    dghAutoSortMarking,
    dghMultiSortMarking,
    dghEnterAsTab,
    dghTraceColSizing,
    dghIncSearch,
    dghPreferIncSearch,
    dghRowHighlight,
    dghDblClickOptimizeColWidth,
    dghDialogFind,
    dghRecordMoving,
    dghShowRecNo,
    dghColumnResize,
    dghColumnMove,
    dghAutoFitRowHeight,
    dghHotTrack,
    dghExtendVertLines
};
using TDBGridEhOptions = EnumSetEh<TDBGridEhOption>;

enum TGridEhEditAction { geaCutEh, geaCopyEh, geaPasteEh, geaDeleteEh, geaSelectAllEh };
using TGridEhEditActions = EnumSetEh<TGridEhEditAction>;

enum TNavButtonEh {
    nbFirstEh,
    nbPriorEh,
    nbNextEh,
    nbLastEh,
    nbInsertEh,
    nbDeleteEh,
    nbEditEh,
    nbPostEh,
    nbCancelEh,
    nbRefreshEh
};
using TNavButtonsEh = EnumSetEh<TNavButtonEh>;

// Which parts of a stored layout a restore applies.
enum TDBGridEhRestoreParam {
    grpColIndexEh,
    grpColWidthsEh,
    grpSortMarkerEh,
    grpColVisibleEh,
    grpRowHeightEh,
    grpDropDownRowsEh,
    grpDropDownWidthEh
};
using TDBGridEhRestoreParams = EnumSetEh<TDBGridEhRestoreParam>;

enum TSortMarkerEh { smNoneEh, smDownEh, smUpEh };
enum TAlignmentEh { taLeftJustify, taRightJustify, taCenter };
enum TTextLayoutEh { tlTop, tlCenter, tlBottom };
enum TFooterValueTypeEh { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
enum TSearchPanelLocationEh { splGridTopEh, splHorzScrollBarExtraPanelEh, splExternal };
// Which rows a selection covers (the kinds the grid's selection can have).
enum TDBGridEhSelectionType { gstNon, gstRecordBookmarks, gstRectangle, gstColumns, gstAll };

// Text search of the grid (LocateText): options, direction, matching and the nodes of a tree searched.
enum TLocateTextOptionEh { ltoCaseInsensitiveEh, ltoAllFieldsEh, ltoMatchFormatEh };
using TLocateTextOptionsEh = EnumSetEh<TLocateTextOptionEh>;
enum TLocateTextDirectionEh { ltdUpEh, ltdDownEh, ltdAllEh };
enum TLocateTextMatchingEh { ltmAnyPartEh, ltmWholeEh, ltmFromBegingEh };
enum TLocateTextTreeFindRangeEh { lttInAllNodesEh, lttInExpandedNodesEh, lttInCurrentLevelEh, lttInCurrentNodeEh };

// Items of the panel beside the horizontal scroll bar.
enum TGridScrollBarPanelItemEh { gsbiRecordsInfoEh, gsbiNavigator, gsbiFindEditorEh, gsbiSelAggregationInfoEh };
using TGridScrollBarPanelItemsEh = EnumSetEh<TGridScrollBarPanelItemEh>;
