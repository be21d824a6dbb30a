// The About text. The rights holders and years of each library are ours to word; the
// versions come from the libraries themselves (kit::libraryVersions, qVersion).
#include "ui/help/about_text.h"

#include <QtGlobal>
#include <map>

#include "kit/library_versions.h"

namespace {

// Years and holders of each library's rights, by the name kit::libraryVersions uses.
const std::map<std::string, const char*>& Rights() {
    // The map is built on the first call and then shared by every lookup. Keys must match the
    // names kit::libraryVersions reports exactly, because std::map compares them with case.
    static const std::map<std::string, const char*> rights{
        {"libjpeg-turbo", "1991-2023 Thomas G. Lane, Guido Vollbeding, The libjpeg-turbo Project"},
        {"libpng", "1995-2023 The PNG Reference Library Authors"},
        {"libtiff", "1988-1997 Sam Leffler, Silicon Graphics, Inc."},
        {"libmng", "2000-2007 Gerard Juyn"},
        {"openjpeg", "2002-2023 Universite catholique de Louvain and the OpenJPEG contributors"},
        {"giflib", "1989-2019 Gershon Elber, Eric S. Raymond and the giflib contributors"},
        {"zlib", "1995-2022 Jean-loup Gailly and Mark Adler"},
        {"libdeflate", "2016-2022 Eric Biggers"},
        {"libwebp", "2010-2022 Google Inc."},
        {"libheif", "2017-2023 Dirk Farin and the libheif contributors"},
        {"libjxl", "2021-2023 the JPEG XL Project Authors"},
        {"libwmf", "2000-2002 Caolan McNamara, Martin Vermeer, Francis James Franklin"},
        {"libemf2svg", "2015-2020 Pierre-Francois Carpentier"},
        {"librsvg", "2000-2023 the librsvg contributors and the GNOME Foundation"},
    };
    return rights;
}

// Builds "NAME vVERSION © RIGHTS". For example, name "zlib", version "1.3" and rights "R" give
// "zlib v1.3 © R".
std::string LibraryLine(const std::string& name, const std::string& version, const char* rights) {
    return name + " v" + version + " \u00a9 " + rights;
}

}  // namespace

std::vector<std::string> AboutLines() {
    // The fixed head of the text. The empty strings become blank lines between the version group,
    // the thanks and the library list once AboutText joins the lines.
    std::vector<std::string> lines{
        "Velmora Version 4.9",
        "Copyright \u00a9 2026 The Velmora developers. All rights reserved.",
        "Visit https://velmora.example.org for updates and news.",
        "",
        "Special thanks goes to:",
        "The Velmora kit team, the imaging kit: image container, codecs and pixel operations",
        "The Velmora quantizer team, the octree colour quantizer, 2026",
        "The Velmora export team, the folder choice of the Export dialog",
        "The Velmora dialog team, the numeric fields of the Resample dialog",
        "The Velmora process team, console output of the programs Velmora runs",
        "The Qt documentation writers, articles on Qt Widgets programming",
        "",
        "Velmora is using following software:",
    };
    // Gives one line per library, in the order kit::libraryVersions returns them. A library absent
    // from Rights() still gets a line, credited to "its authors" rather than being skipped.
    for (const kit::LibraryVersion& library : kit::libraryVersions()) {
        // Rights() returns the same static map on each call, so comparing this iterator with a
        // second call's end() is valid.
        const auto rights = Rights().find(library.name);
        lines.push_back(LibraryLine(library.name, library.version,
                                    rights == Rights().end() ? "its authors" : rights->second));
    }
    // Qt is added last, outside the kit list. qVersion() gives the version of the Qt library
    // loaded at run time.
    lines.push_back(
        LibraryLine("Qt", qVersion(), "2022 The Qt Company Ltd. and other contributors"));
    return lines;
}

// A separator goes only between lines. For example, lines "a", "" and "b" give "a\n\nb", so an
// empty line shows as a blank line and the text ends without a line feed.
std::string AboutText() {
    const std::vector<std::string> lines = AboutLines();
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}
