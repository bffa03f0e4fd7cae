#pragma once
// The app's fonts: the interface font "Miravo Sans" (the app's own characters cut out of Noto
// Sans CJK SC, built into the bundle's fonts/ folder) and the font configuration it comes with.

namespace kit {

// Makes the bundle's font configuration (fonts.conf: the interface font, the system's fonts, the
// usual rendering settings, but not the desktop's long rule set) fontconfig's current one. Call it
// once, after the application object exists and before any text is measured or drawn (later it
// would change fonts under Qt's feet); further calls do nothing. Returns whether the configuration
// is in use. Without it the interface font is registered with Qt on first use instead.
bool useBundledFontConfiguration();

} // namespace kit
