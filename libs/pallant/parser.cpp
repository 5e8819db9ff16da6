/*
 * Maps a kind number to a newly allocated concrete parser; the base copy operations carry over the
 * kind and nothing of a derived parser's document.
 */
#include "libs/pallant/parser.h"

#include "libs/pallant/qd_parser.h"

CParser::CParser(int32_t parserKind) : kind(parserKind) {}
CParser::CParser(const CParser& other) : kind(other.kind) {}
CParser& CParser::operator=(const CParser& other) {
    kind = other.kind;
    return *this;
}
CParser::~CParser() = default;

CParser* CParser::CreateParser(int kind) {
    switch (kind) {
    case 11: return new pallant::CQDParser11();
    case 12: return new pallant::CQDParser12();
    default: return nullptr;
    }
}
