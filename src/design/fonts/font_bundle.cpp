// The application fonts as one binary resource bundle, included byte for byte.
asm(".section .rodata\n"
    ".global vesk_font_bundle\n"
    ".type vesk_font_bundle, @object\n"
    ".balign 16\n"
    "vesk_font_bundle:\n"
    ".incbin \"" VESK_FONT_BUNDLE_PATH "\"\n"
    ".previous\n");
