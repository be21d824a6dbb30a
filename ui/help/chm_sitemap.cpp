// A small tag scanner for sitemap files: enough HTML for lists of objects and params.
#include "ui/help/chm_sitemap.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Encodes by range. For example, 0xE9 is below 0x800 and becomes the two bytes C3 A9. A code of
// 0x110000 or above appends nothing.
void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string DecodeReferences(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t semicolon = text.find(';', i);
        // An '&' counts as a reference only when a ';' follows within 10 characters. For example,
        // "&amp;" gives "&", and "&#233;" and "&#xE9;" both give é.
        if (text[i] != '&' || semicolon == std::string::npos || semicolon - i > 10) {
            out += text[i];
            continue;
        }
        const std::string name = text.substr(i + 1, semicolon - i - 1);
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#')
            AppendUtf8(out, name[1] == 'x' || name[1] == 'X'
                                ? std::strtoul(name.c_str() + 2, nullptr, 16)
                                : std::strtoul(name.c_str() + 1, nullptr, 10));
        else {
            // An unknown name is kept literally. Only the '&' is copied here, and the rest follows
            // character by character, so "&nbsp;" stays as written.
            out += text[i];
            continue;
        }
        // The loop's ++i then moves past the ';'.
        i = semicolon;
    }
    return out;
}

struct Tag {
    std::string name;  // lower case, "/ul" for an end tag
    std::string attributes;
};

// The next tag from position; false at the end. Comments are passed over.
bool NextTag(const std::string& html, size_t& position, Tag& tag) {
    while (true) {
        const size_t open = html.find('<', position);
        if (open == std::string::npos)
            return false;
        // A comment is skipped whole. An unterminated comment ends the scan, so nothing after it
        // is read as a tag.
        if (html.compare(open, 4, "<!--") == 0) {
            const size_t end = html.find("-->", open + 4);
            if (end == std::string::npos)
                return false;
            position = end + 3;
            continue;
        }
        size_t i = open + 1;
        // The name runs to whitespace or '>'. For example, "<PARAM name=x>" gives "param", and
        // "</UL>" gives "/ul".
        while (i < html.size() && !std::isspace(static_cast<unsigned char>(html[i])) &&
               html[i] != '>')
            ++i;
        tag.name = Lower(html.substr(open + 1, i - open - 1));
        char quote = 0;
        const size_t attributesStart = i;
        // A '>' inside single or double quotes does not end the tag, so values such as "a>b"
        // survive.
        for (; i < html.size(); ++i) {
            if (quote) {
                if (html[i] == quote)
                    quote = 0;
            } else if (html[i] == '"' || html[i] == '\'') {
                quote = html[i];
            } else if (html[i] == '>') {
                break;
            }
        }
        tag.attributes = html.substr(attributesStart, i - attributesStart);
        // For an unterminated tag, the attributes run to the end and position stays at the end, so
        // the next call returns false.
        position = i < html.size() ? i + 1 : i;
        return true;
    }
}

}  // namespace

std::string HtmlAttribute(const std::string& attributes, const std::string& name) {
    size_t i = 0;
    while (i < attributes.size()) {
        // Skips '/' as well as whitespace, so the trailing "/" of a self-closing tag is passed
        // over.
        while (i < attributes.size() &&
               (std::isspace(static_cast<unsigned char>(attributes[i])) || attributes[i] == '/'))
            ++i;
        const size_t nameStart = i;
        while (i < attributes.size() && attributes[i] != '=' &&
               !std::isspace(static_cast<unsigned char>(attributes[i])))
            ++i;
        const std::string attribute = attributes.substr(nameStart, i - nameStart);
        while (i < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[i])))
            ++i;
        std::string value;
        if (i < attributes.size() && attributes[i] == '=') {
            ++i;
            while (i < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[i])))
                ++i;
            if (i < attributes.size() && (attributes[i] == '"' || attributes[i] == '\'')) {
                const char quote = attributes[i++];
                const size_t end = attributes.find(quote, i);
                // A missing closing quote makes the value run to the end of the text.
                value = attributes.substr(i, end == std::string::npos ? end : end - i);
                i = end == std::string::npos ? attributes.size() : end + 1;
            } else {
                const size_t start = i;
                while (i < attributes.size() &&
                       !std::isspace(static_cast<unsigned char>(attributes[i])))
                    ++i;
                value = attributes.substr(start, i - start);
            }
        }
        // The first attribute with a matching name wins, even when its value is empty.
        if (!attribute.empty() && strcasecmp(attribute.c_str(), name.c_str()) == 0)
            return DecodeReferences(value);
        // When no name could be read at this position, stepping on one character keeps the loop
        // moving.
        if (attribute.empty())
            ++i;
    }
    return {};
}

std::vector<ChmSitemapEntry> ParseChmSitemap(const std::string& html) {
    std::vector<ChmSitemapEntry> root;
    // The lists being filled: a <UL> opens the children of the entry before it.
    std::vector<std::vector<ChmSitemapEntry>*> lists{&root};
    ChmSitemapEntry entry;
    bool inEntry = false;
    size_t position = 0;
    Tag tag;
    while (NextTag(html, position, tag)) {
        if (tag.name == "ul") {
            std::vector<ChmSitemapEntry>* current = lists.back();
            // A <UL> after an entry opens that entry's children. A <UL> in a list with no entry
            // yet reopens that same list, so its items stay one level up. New entries go only to
            // the innermost list, so the vectors holding the stored pointers do not grow while
            // those pointers are in use.
            lists.push_back(current->empty() ? current : &current->back().children);
        } else if (tag.name == "/ul") {
            // A surplus </UL> never pops the root list.
            if (lists.size() > 1)
                lists.pop_back();
        } else if (tag.name == "object") {
            // Each <OBJECT> starts a fresh entry. The params of a non-sitemap object are ignored,
            // because inEntry is false.
            inEntry = Lower(HtmlAttribute(tag.attributes, "type")) == "text/sitemap";
            entry = ChmSitemapEntry{};
        } else if (tag.name == "param" && inEntry) {
            const std::string name = Lower(HtmlAttribute(tag.attributes, "name"));
            const std::string value = HtmlAttribute(tag.attributes, "value");
            // Only the first name and the first local are kept; later params of the same kind are
            // ignored.
            if (name == "name" && entry.name.empty())
                entry.name = value;
            else if (name == "local" && entry.local.empty())
                entry.local = value;
        } else if (tag.name == "/object" && inEntry) {
            // The entry is appended when its </OBJECT> is met. An object that is never closed is
            // dropped.
            lists.back()->push_back(entry);
            inEntry = false;
        }
    }
    return root;
}
