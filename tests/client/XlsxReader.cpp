// The client tests read saved workbooks with the spreadsheet stand-in's test reader; this folder's
// test program is made of the files in it, so the reader is compiled in here.
#include "../platform/excel/XlsxReader.cpp"
