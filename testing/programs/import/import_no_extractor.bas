' vandrel: --target-device=ATmega328P --no-code --exec-dir={dir}/headers
' The extractor is looked for in the compiler's folder, moved here to one without it: the
' header cannot be processed, and the message has no position.
#import C "headers/plain.h" ' expect-error@0: one or more errors occurred while processing "headers/plain.h"
