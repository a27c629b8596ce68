/*
 * Bundles one instance of each support helper under a QObject and forwards hex and pinyin
 * conversions to the support functions. The constructor creates all eight helpers and the
 * destructor deletes each one, so the object owns them for its whole life.
 */
#include "support/MSSYS.h"

#include "support/HexText.h"
#include "support/MSDIRHelper.h"
#include "support/MSFLEHelper.h"
#include "support/MSINIHelper.h"
#include "support/MSMD5Helper.h"
#include "support/MSREGHelper.h"
#include "support/MSSVCHelper.h"
#include "support/MSSYSHelper.h"
#include "support/MSZIPHelper.h"
#include "support/Pinyin.h"

TMSSYS::TMSSYS(QObject *AOwner)
    : QObject(AOwner), FFLE(new TMSFLEHelper), FDIR(new TMSDIRHelper), FSYS(new TMSSYSHelper), FZIP(new TMSZIPHelper),
      FINI(new TMSINIHelper), FREG(new TMSREGHelper), FSVC(new TMSSVCHelper), FMD5(new TMSMD5Helper)
{
}

TMSSYS::~TMSSYS()
{
    delete FFLE;
    delete FDIR;
    delete FSYS;
    delete FZIP;
    delete FINI;
    delete FREG;
    delete FSVC;
    delete FMD5;
}

QString TMSSYS::HexToStr(const QString &aStr)
{
    return support::HexToStr(aStr);
}

QString TMSSYS::StrToHex(const QString &aStr)
{
    return support::StrToHex(aStr);
}

QString TMSSYS::StrTOPY(const QString &HZChar)
{
    return support::PinyinInitials(HZChar);
}
