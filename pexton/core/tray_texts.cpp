#include "pexton/core/tray_texts.h"

namespace pexton {

namespace {

std::string MakeKey(std::string_view section, std::string_view key) {
    std::string k(section);
    k += '/';
    k += key;
    return k;
}

std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

struct Entry {
    const char* phrase;
    const char* section;
    const char* key;
};

PhraseTable Build(const CTrayTexts& texts, std::initializer_list<Entry> entries) {
    PhraseTable t;
    for (const Entry& e : entries) t.emplace_back(Ascii(e.phrase), texts.Get(e.section, e.key));
    return t;
}

constexpr const char* kBox = "MESSAGEBOXDLG";
constexpr const char* kNotify = "NOTIFYDLG";

}  // namespace

const std::u16string& CTrayTexts::Get(std::string_view section, std::string_view key) const {
    static const std::u16string empty;
    auto it = m_texts.find(MakeKey(section, key));
    return it == m_texts.end() ? empty : it->second;
}

void CTrayTexts::Set(std::string_view section, std::string_view key, std::u16string text) {
    m_texts[MakeKey(section, key)] = std::move(text);
}

namespace {

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Whether `phrase` stands at `at` in `text`, capitals or not.
bool PhraseAt(std::u16string_view text, size_t at, std::u16string_view phrase) {
    if (text.size() - at < phrase.size()) return false;
    for (size_t k = 0; k < phrase.size(); ++k)
        if (FoldAscii(text[at + k]) != FoldAscii(phrase[k])) return false;
    return true;
}

}  // namespace

std::u16string ReplacePhrases(std::u16string_view text, const PhraseTable& table) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const std::pair<std::u16string, std::u16string>* best = nullptr;
        for (const auto& e : table) {
            // A phrase without a text of its own stays as the recorder wrote it.
            if (e.first.empty() || e.second.empty() || (best && e.first.size() <= best->first.size())) continue;
            if (PhraseAt(text, i, e.first)) best = &e;
        }
        if (best) {
            out += best->second;
            i += best->first.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

namespace {

// The notice and the list translate the same subject words, except that
// they take "Event Report" from different sections and only the list
// translates "Sensor".
PhraseTable SubjectTable(const CTrayTexts& texts, const char* eventReportSection, bool sensorNumber) {
    PhraseTable t = Build(texts, {{"Event Report", eventReportSection, "EVENTREPORT"},
                                  {"Motion Detected", kBox, "MOTION"},
                                  {"Video loss", kBox, "VIDEO"},
                                  {"Text", kBox, "TEXT"},
                                  {"Sensor On", kBox, "SENSOR"},
                                  {"Password", kBox, kAdminPasswordKey},
                                  {"Disk full", kBox, "DISK"},
                                  {"Power On", kBox, "POWERON"},
                                  {"Power Off", kBox, "POWEROFF"},
                                  {"BadHDD", kBox, "BADHDD"}});
    if (sensorNumber) t.emplace_back(u"Sensor", texts.Get(kBox, "SENSORNUM"));
    return t;
}

}  // namespace

PhraseTable NoticeSubjectTable(const CTrayTexts& texts) { return SubjectTable(texts, kBox, false); }

PhraseTable NoticeBodyTable(const CTrayTexts& texts, std::u16string_view body) {
    PhraseTable t = Build(texts, {{"Message", kNotify, "MESSAGE"},
                                  {"Event Time", kNotify, "EVENTTIME"},
                                  {"Event Type", kNotify, "EVENTTYPE"},
                                  {"Camera Channel", kNotify, "CAMERACHANNEL"},
                                  // The longer form of the sentence MESSAGE/TEXT1 translates.
                                  {"DVR security system detected that an event has been occurred", "MESSAGE", "TEXT1"},
                                  {"Event Report", kBox, "EVENTREPORT"},
                                  {"Motion Detected", kBox, "MOTION"},
                                  {"Video loss", kBox, "VIDEO"},
                                  {"Text Detected", kBox, "TEXT"},
                                  {"Sensor On", kBox, "SENSOR"},
                                  {"Administrator's PW has been changed", kBox, kAdminPasswordKey},
                                  {"Hard Disk is full", kBox, "DISK"},
                                  {"Power on", kBox, "POWERON"},
                                  {"Power off", kBox, "POWEROFF"},
                                  {"HDD Damaged", kBox, "BADHDD"},
                                  {"Hard Num", kBox, "HDDNUM"},
                                  {"DVR detected that an event has been occurred.", "MESSAGE", "TEXT1"},
                                  {"None", kBox, "NONE"}});
    if (body.find(u"Internal") == std::u16string_view::npos && body.find(u"External") == std::u16string_view::npos) {
        static const char* const kShort[4] = {"HDA", "HDB", "HDC", "HDD"};
        for (int n = 0; n < 4; ++n) t.emplace_back(Ascii("HDD" + std::to_string(n + 1)), texts.Get(kBox, kShort[n]));
    } else {
        for (const char* place : {"Internal", "External"}) {
            std::string upper = place[0] == 'I' ? "INTERNAL_HDD" : "EXTERNAL_HDD";
            for (int n = 0; n < 8; ++n)
                t.emplace_back(Ascii(std::string(place) + " HDD" + std::to_string(n)),
                               texts.Get(kBox, upper + std::to_string(n)));
        }
    }
    t.emplace_back(u"Sensor", texts.Get(kBox, "SENSORNUM"));
    return t;
}

PhraseTable DisplaySubjectTable(const CTrayTexts& texts) { return SubjectTable(texts, kNotify, true); }

std::u16string NoticeText(const CTrayTexts& texts, std::u16string_view subject, std::u16string_view from,
                          std::u16string_view body) {
    std::u16string n = u"\n ";
    n += texts.Get(kNotify, "SUBJECT");
    n += ReplacePhrases(subject, NoticeSubjectTable(texts));
    n += u"\n ";
    n += texts.Get(kNotify, "FROM");
    n += from;
    n += u"\n ";
    n += ReplacePhrases(body, NoticeBodyTable(texts, body));
    return n;
}

}  // namespace pexton
