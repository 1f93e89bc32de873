// The application fonts as one binary resource bundle, included byte for byte, in a section of its
// own so that the optimised executable's link can keep it apart from what a start reads.
asm(".section .rodata.vesk_font_bundle, \"a\"\n"
    ".global vesk_font_bundle\n"
    ".type vesk_font_bundle, @object\n"
    ".balign 16\n"
    "vesk_font_bundle:\n"
    ".incbin \"" VESK_FONT_BUNDLE_PATH "\"\n"
    ".previous\n");
