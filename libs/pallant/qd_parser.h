#pragma once
// The QD parsers: CQDParser owns the setup document and converts between it
// and QD_SETUP_DATA; CQDParser11 and CQDParser12 differ in their frame-rate
// budgets, time-zone tables and which PTZ key holds the protocol code.
#include "libs/pallant/parser.h"
#include "libs/pallant/setup_document.h"

#include <cstdint>
#include <memory>

namespace pallant {

class CQDParser : public CParser {
public:
    ~CQDParser() override;

    int Load(const char16_t* path, QD_SETUP_DATA* data) override;
    int Save(const char16_t* path, QD_SETUP_DATA* data) override;
    int GetType() override;

    virtual uint32_t RecordFpsBudget() const = 0;
    virtual uint32_t StreamFpsBudget() const;
    virtual int32_t GmtOffsetOf(int32_t timeZoneIndex) const = 0;
    virtual int32_t LanguageIndexOf(int32_t languageCode) const;
    virtual int32_t LanguageCodeOf(int32_t languageIndex) const;
    virtual void LoadPtz(const CSetupDocument& doc, QD_SETUP_DATA& data) const = 0;
    virtual void SavePtz(const QD_SETUP_DATA& data, CSetupDocument& doc) const = 0;

    int32_t ntsc = 1;          // the last loaded setup is NTSC
    int32_t modelVariant = 0;  // 0 any model, 1 "TK6981N", 2 "TK8557"
    std::unique_ptr<CSetupDocument> document;

protected:
    explicit CQDParser(int32_t parserKind);
};

class CQDParser11 final : public CQDParser {
public:
    CQDParser11();
    uint32_t RecordFpsBudget() const override;
    int32_t GmtOffsetOf(int32_t timeZoneIndex) const override;
    void LoadPtz(const CSetupDocument& doc, QD_SETUP_DATA& data) const override;
    void SavePtz(const QD_SETUP_DATA& data, CSetupDocument& doc) const override;
};

class CQDParser12 final : public CQDParser {
public:
    CQDParser12();
    uint32_t RecordFpsBudget() const override;
    int32_t GmtOffsetOf(int32_t timeZoneIndex) const override;
    void LoadPtz(const CSetupDocument& doc, QD_SETUP_DATA& data) const override;
    void SavePtz(const QD_SETUP_DATA& data, CSetupDocument& doc) const override;
};

// The native form of a parser path, or empty when it cannot be used
// (missing, not valid UTF-16, or longer than a path may be).
std::string NativeSetupPath(const char16_t* path);

}  // namespace pallant
