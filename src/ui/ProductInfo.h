#pragma once

#include <QString>

namespace ostrel {

// The product's names and addresses, in one place.
inline QString productTitle()
{
    return QStringLiteral("Pyrvane");
}
inline QString productVersionText()
{
    return QStringLiteral("v 1.0");
}
// Where "Home Page" and the about dialog's site link lead.
inline QString homePageAddress()
{
    return QStringLiteral("https://ostrel.org/");
}
// The maker's site, shown (but not opened) by the about dialog.
inline QString makerSiteAddress()
{
    return QStringLiteral("https://ostrel.org/");
}
inline QString supportAddress()
{
    return QStringLiteral("support@ostrel.org");
}

} // namespace ostrel
