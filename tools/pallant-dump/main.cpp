// pallant-dump: reads a QD recorder's setup INI file through a parser and
// prints the setup document's sections, or the setup block as JSON; can set
// fields of the block and save it back into the file.
#include "common/command_line/help_option.h"
#include "tools/pallant-dump/block_fields.h"
#include "tools/pallant-dump/dump_document.h"

#include "libs/pallant/qd_parser.h"
#include "libs/pallant/qd_setup_data.h"

#include "platform/win/text_codec.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

static const char kUsage[] = "usage: pallant-dump FILE [--kind 11|12] [--json] [--set FIELD=VALUE]... [--save]\n";

// Status 2 means a malformed command line; 64 is used below for an unavailable parser kind or a
// refused --set, and 1 for a failed load or save.
static int Usage() {
    std::cerr << kUsage;
    return 2;
}

int main(int argc, char** argv) {
    // Must come before the loop, which treats an unknown dash option as a usage error.
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    const char* file = nullptr;
    int kind = 12;
    bool json = false, save = false;
    std::vector<std::pair<std::string, std::string>> sets;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // A --kind or --set in last place, with no value after it, falls through to the dash test
        // and ends in the usage message.
        if (std::strcmp(a, "--kind") == 0 && i + 1 < argc) {
            const std::string k = argv[++i];
            if (k != "11" && k != "12") return Usage();
            kind = std::atoi(k.c_str());
        } else if (std::strcmp(a, "--json") == 0) {
            json = true;
        } else if (std::strcmp(a, "--save") == 0) {
            save = true;
        } else if (std::strcmp(a, "--set") == 0 && i + 1 < argc) {
            const std::string s = argv[++i];
            // Splits at the first equals sign, so a value may contain more: name=a=b sets "name"
            // to "a=b".
            const size_t eq = s.find('=');
            if (eq == std::string::npos) return Usage();
            sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
        } else if (a[0] == '-' || file) {
            return Usage();
        } else {
            file = a;
        }
    }
    if (!file) return Usage();
    // The cast also gives null for a parser of another class, so one check covers both cases.
    std::unique_ptr<pallant::CQDParser> parser(dynamic_cast<pallant::CQDParser*>(CParser::CreateParser(kind)));
    if (!parser) {
        std::cerr << "pallant-dump: no parser of kind " << kind << "\n";
        return 64;
    }
    auto block = std::make_unique<QD_SETUP_DATA>();
    // Fields that Load does not fill then read as zero.
    std::memset(block.get(), 0, sizeof(QD_SETUP_DATA));
    const std::u16string path = win::Utf8ToUtf16(file);
    if (!parser->Load(path.c_str(), block.get())) {
        std::cerr << "pallant-dump: cannot read " << file << " (missing, empty or not a setup file)\n";
        return 1;
    }
    // Applied in command-line order, so a later --set of the same field wins. One refusal ends the
    // run before Save, leaving the file as it was.
    for (const auto& [name, value] : sets) {
        std::string error;
        if (!pallant_dump::SetBlockField(*block, name, value, error)) {
            std::cerr << "pallant-dump: " << error << "\n";
            return 64;
        }
    }
    if (save && !parser->Save(path.c_str(), block.get())) {
        std::cerr << "pallant-dump: cannot save into " << file << "\n";
        return 1;
    }
    // The --set values go into the block, so --json shows them; the text form prints the parser's
    // document, which SetBlockField is not given.
    if (json) pallant_dump::PrintBlockJson(std::cout, *block);
    else pallant_dump::PrintDocument(std::cout, *parser->document);
    return 0;
}
