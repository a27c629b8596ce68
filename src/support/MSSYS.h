#pragma once
// The support component: creates one object of each support class, owns
// them for its whole life and hands them out. Like any component it has an
// owner (its QObject parent) and a name (its object name).
#include <QObject>
#include <QString>

class TMSFLEHelper;
class TMSDIRHelper;
class TMSSYSHelper;
class TMSZIPHelper;
class TMSINIHelper;
class TMSREGHelper;
class TMSSVCHelper;
class TMSMD5Helper;

class TMSSYS : public QObject
{
    Q_OBJECT

public:
    explicit TMSSYS(QObject *AOwner = nullptr);
    ~TMSSYS() override;

    TMSFLEHelper *FLE() const { return FFLE; }
    TMSDIRHelper *DIR() const { return FDIR; }
    TMSSYSHelper *SYS() const { return FSYS; }
    TMSZIPHelper *ZIP() const { return FZIP; }
    TMSINIHelper *INI() const { return FINI; }
    TMSREGHelper *REG() const { return FREG; }
    TMSSVCHelper *SVC() const { return FSVC; }
    TMSMD5Helper *MD5() const { return FMD5; }

    // A setter takes ownership of the new object; the object it replaces is
    // left to whoever set it (the component frees what its fields hold at the end).
    void SetFLE(TMSFLEHelper *v) { FFLE = v; }
    void SetDIR(TMSDIRHelper *v) { FDIR = v; }
    void SetSYS(TMSSYSHelper *v) { FSYS = v; }
    void SetZIP(TMSZIPHelper *v) { FZIP = v; }
    void SetINI(TMSINIHelper *v) { FINI = v; }
    void SetREG(TMSREGHelper *v) { FREG = v; }
    void SetSVC(TMSSVCHelper *v) { FSVC = v; }
    void SetMD5(TMSMD5Helper *v) { FMD5 = v; }

    static QString HexToStr(const QString &aStr);
    static QString StrToHex(const QString &aStr);
    // The pinyin initials of the Chinese characters of `HZChar` (中国 gives "ZG").
    static QString StrTOPY(const QString &HZChar);

private:
    TMSFLEHelper *FFLE = nullptr;
    TMSDIRHelper *FDIR = nullptr;
    TMSSYSHelper *FSYS = nullptr;
    TMSZIPHelper *FZIP = nullptr;
    TMSINIHelper *FINI = nullptr;
    TMSREGHelper *FREG = nullptr;
    TMSSVCHelper *FSVC = nullptr;
    TMSMD5Helper *FMD5 = nullptr;
};
