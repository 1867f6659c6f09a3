' vandrel: --no-code --language=basicx --diag=4
' With the directive diagnostics a BasicX module reads its # lines, and refuses #import.
#import "h.h" ' expect-error: the Import directive cannot be used in BasicX mode
