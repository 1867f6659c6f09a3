' vandrel: --no-code
' The module frame: Attribute, Module and End Module around the module's elements.
Attribute VB_Name = "module_frame"
Option Explicit
Module module_frame
Dim x As Byte
End Module
