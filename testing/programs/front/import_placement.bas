' vandrel: --no-code
' The Import directive belongs at module level, not in a class.
Option Objects
Class Gauge
    Public Level As Integer
#import "h.h" ' expect-error: the Import directive cannot be used in a class definition
End Class
