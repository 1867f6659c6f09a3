' vandrel: --no-code --target-device=TQ24p --error-limit=1000
' Calls on a VM device that has the X-10 routines and every VM routine: parameter counts
' of VM code, buffers too small for what a routine writes, and a time record of the
' wrong type.
Option Explicit
Dim small(1 To 4) As Byte
Dim stamp(1 To 5) As Byte

Public Sub Main()
    Dim i As Integer
    Call DefineX10(1, 2, 3, 4, 5, 6) ' expect-error: "DefineX10" only four parameters are supported for VM mode targets
    Call DefineX10(1, 2, 3, 4)
    Call SerialNumber(small) ' expect-warning(3): "SerialNumber", the size of the supplied buffer must be at least 6 bytes
    Call System.DeviceID(small) ' expect-warning(3): "System.DeviceID", the size of the supplied buffer must be at least 10 bytes
    Call GetMicroTime(small) ' expect-error: "GetMicroTime" parameter 1, array must be at least 5 bytes
    Call GetMicroTime(stamp)
    Call GetMicroTime(i) ' expect-error: "GetMicroTime", type conflict parameter 1, formal:Microtime_t or array of Byte, actual:Integer
    i = SetJmp(small) ' expect-warning(3): "SetJmp", the size of a jump buffer must be at least 6 bytes
    Call LongJmp(small, 1) ' expect-warning(3): "LongJmp", the size of a jump buffer must be at least 6 bytes
End Sub
