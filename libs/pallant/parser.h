#pragma once
// CParser: the one class the setup-data parser library exports. The QD
// worker makes one parser per recorder connection with CreateParser, calls
// Load after the recorder's setup INI file has arrived and Save before it
// is sent back, and deletes the parser through its virtual destructor.
#include "platform/win/zr_export.h"

#include <cstdint>

struct QD_SETUP_DATA;

class ZR_EXPORT CParser {
public:
    // A new parser of kind 11 or 12; null for any other kind. The caller
    // owns it.
    static CParser* CreateParser(int kind);

    CParser(const CParser& other);
    CParser& operator=(const CParser& other);
    virtual ~CParser();

    // Reads the INI file at the native path into the parser's document and
    // converts it into the block: 1, or 0 (block and document untouched)
    // when the file is missing or empty, holds none of the setup's keys, or
    // the path is unusable.
    virtual int Load(const char16_t* path, QD_SETUP_DATA* data) = 0;
    // Converts the block's editable fields into the document and writes the
    // document into the file, updating its keys in place: 1, or 0 when the
    // path is unusable or a write failed.
    virtual int Save(const char16_t* path, QD_SETUP_DATA* data) = 0;
    // The model index the last loaded setup names: 11 ("TK8557"), 13
    // ("TK6981N"), else 12 (also before the first Load).
    virtual int GetType() = 0;

    int32_t kind;

protected:
    explicit CParser(int32_t parserKind);
};
