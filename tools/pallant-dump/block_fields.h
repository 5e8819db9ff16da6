#pragma once
// The fields of QD_SETUP_DATA by name ("cameras[3].name", "notify[0]"), for
// printing the block as JSON and for setting single fields from the
// command line.
#include "libs/pallant/qd_setup_data.h"

#include <ostream>
#include <string>
#include <vector>

namespace pallant_dump {

enum class FieldType { U8, U16, U32, I32, Text };

struct BlockField {
    std::string name;
    size_t offset;
    FieldType type;
    size_t units = 0;     // text width in UTF-16 units
    bool secret = false;  // clear-text passwords are never printed
};

const std::vector<BlockField>& BlockFields();

// The block as one flat JSON object, fields in block order.
void PrintBlockJson(std::ostream& out, const QD_SETUP_DATA& data);

// Sets a field from text (a number, or UTF-8 text cut to the field); false
// with a message for an unknown field or a value that does not fit.
bool SetBlockField(QD_SETUP_DATA& data, const std::string& name, const std::string& value, std::string& error);

}  // namespace pallant_dump
