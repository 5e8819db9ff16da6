// pallant-dump: reads a QD recorder's setup INI file through a parser and
// prints the setup document's sections.
#include "tools/pallant-dump/dump_document.h"

#include "libs/pallant/qd_parser.h"
#include "libs/pallant/qd_setup_data.h"

#include "platform/win/text_codec.h"

#include <cstring>
#include <iostream>
#include <memory>
#include <string>

static int Usage() {
    std::cerr << "usage: pallant-dump FILE [--kind 11|12]\n";
    return 64;
}

int main(int argc, char** argv) {
    const char* file = nullptr;
    int kind = 12;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) {
            kind = std::atoi(argv[++i]);
        } else if (argv[i][0] == '-' || file) {
            return Usage();
        } else {
            file = argv[i];
        }
    }
    if (!file) return Usage();
    std::unique_ptr<pallant::CQDParser> parser(dynamic_cast<pallant::CQDParser*>(CParser::CreateParser(kind)));
    if (!parser) {
        std::cerr << "pallant-dump: no parser of kind " << kind << "\n";
        return 64;
    }
    auto block = std::make_unique<QD_SETUP_DATA>();
    std::memset(block.get(), 0, sizeof(QD_SETUP_DATA));
    if (!parser->Load(win::Utf8ToUtf16(file).c_str(), block.get())) {
        std::cerr << "pallant-dump: cannot read " << file << " (missing or empty)\n";
        return 1;
    }
    pallant_dump::PrintDocument(std::cout, *parser->document);
    return 0;
}
