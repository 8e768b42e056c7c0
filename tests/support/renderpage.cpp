// Draws one page with MuPDF alone, as a reference for what the reader should show:
// renderpage IN PAGE DPI OUT.png (PAGE 0-based).
#include <mupdf/fitz.h>

#include <cstdio>
#include <cstdlib>

// Exactly four arguments are needed; any other count prints the usage and exits with 2, kept apart
// from the 1 that marks a failure inside MuPDF.
int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: renderpage IN PAGE DPI OUT.png\n");
        return 2;
    }
    fz_context *ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx)
        return 1;
    const int number = std::atoi(argv[2]);
    // PDF space has 72 units per inch, so the DPI becomes a plain scale: 144 DPI gives 2.0, and a
    // 612-unit-wide page comes out 1224 pixels wide.
    const float scale = static_cast<float>(std::atof(argv[3]) / 72.0);
    fz_document *doc = nullptr;
    fz_page *page = nullptr;
    fz_pixmap *pix = nullptr;
    int status = 0;
    // fz_var keeps these pointers intact when fz_try jumps to fz_catch, so the drops below release
    // whatever was made before a failure.
    fz_var(doc);
    fz_var(page);
    fz_var(pix);
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
        doc = fz_open_document(ctx, argv[1]);
        page = fz_load_page(ctx, doc, number);
        pix = fz_new_pixmap_from_page(ctx, page, fz_scale(scale, scale), fz_device_rgb(ctx), 0);
        fz_save_pixmap_as_png(ctx, pix, argv[4]);
    }
    fz_catch(ctx)
    {
        std::fprintf(stderr, "renderpage: %s\n", fz_caught_message(ctx));
        status = 1;
    }
    // These run after success and failure alike; a step never reached leaves its pointer null, and
    // MuPDF's drop functions accept null.
    fz_drop_pixmap(ctx, pix);
    fz_drop_page(ctx, page);
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
    return status;
}
