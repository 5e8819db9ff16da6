#pragma once
// pallant-dump's printing of a setup document, section by section.
#include <ostream>

namespace pallant {
class CSetupDocument;
}

namespace pallant_dump {

void PrintDocument(std::ostream& out, const pallant::CSetupDocument& doc);

}  // namespace pallant_dump
