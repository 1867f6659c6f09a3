/* The grammar of Vandrel and BasicX modules. The generation step (grammar.m4) turns it
   into the tables of Parser::ParseLoop and the actions of Parser::RunRuleAction, which
   run as members of the Parser; $$ and $n are TokenValues, and an action that keeps a
   text or list of a symbol takes it out with Take (or clears the field).
   Sections: tokens, expression precedences, the module frame with its directives and
   program elements, then the pieces of the declaration and statement grammar those use;
   declarations, procedures and statements join as further alternatives of `element`
   and rules of their own. Each error production ends in `error`; the parse loop
   resumes at the end of the statement after it. */

%code top {
#include "compiler/core/containers.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/front/grammar.h"
#include "compiler/front/parser.h"
#include "compiler/tree/expression.h"
}

%define api.value.type {TokenValue}
%expect 0

/* ---- Tokens (codes of the tokenizer and its keyword tables) ---- */

/* Option words. */
%token OPT_ALLOCSTR 259 "AllocStr" OPT_ARDUINO 260 "Arduino" OPT_ATNCHAR 261 "AtnChar"
%token OPT_BASE 262 "Base" OPT_BASIC 263 "Basic" OPT_BASICX 264 "BasicX"
%token OPT_CALLFUNCTIONS 265 "CallFunctions" OPT_CLASSES 266 "Classes"
%token ON 267 "On" OFF 268 "Off" DEFAULT 269 "Default"
%token OPT_CODELIMIT 270 "CodeLimit" OPT_CODETYPE 271 "CodeType"
%token OPT_COM1 272 "Com1" OPT_COM10 273 "Com10" OPT_COM11 290 "Com11" OPT_COM12 291 "Com12"
%token OPT_COM2 292 "Com2" OPT_COM3 293 "Com3" OPT_COM4 294 "Com4" OPT_COM5 295 "Com5"
%token OPT_COM6 296 "Com6" OPT_COM7 299 "Com7" OPT_COM8 300 "Com8" OPT_COM9 302 "Com9"
%token OPT_PORTA 274 "PortA" OPT_PORTB 275 "PortB" OPT_PORTC 276 "PortC" OPT_PORTD 277 "PortD"
%token OPT_PORTE 278 "PortE" OPT_PORTF 279 "PortF" OPT_PORTG 280 "PortG" OPT_PORTH 281 "PortH"
%token OPT_PORTJ 282 "PortJ" OPT_PORTK 283 "PortK" OPT_PORTL 284 "PortL" OPT_PORTQ 285 "PortQ"
%token OPT_LED 286 "LED" OPT_REDLED 287 "RedLED" OPT_GREENLED 288 "GreenLED"
%token OPT_YELLOWLED 289 "YellowLED"
%token OPT_COMCHANNELS 303 "ComChannels" OPT_CONSOLE 304 "Console"
%token OPT_CONSOLESPEED 305 "ConsoleSpeed" OPT_DEBUG 306 "Debug" OPT_DEFAULTISR 307 "DefaultISR"
%token OPT_DEVICEPARAMETER 308 "DeviceParameter"
%token OPT_EMITSYSTEMPERSISTENT 309 "EmitSystemPersistent"
%token OPT_EMITUSERPERSISTENT 310 "EmitUserPersistent" OPT_EXPLICIT 311 "Explicit"
%token OPT_EXTRAMCONFIG 312 "ExtRamConfig" OPT_GLOBAL 313 "Global" OPT_HEAPLIMIT 314 "HeapLimit"
%token OPT_TQVM 315 "TQVM" OPT_HEAPRESERVE 316 "HeapReserve" OPT_NATIVE 317 "Native"
%token OPT_CPP 318 "CPP" OPT_TXQUEUESIZE 319 "TxQueueSize" OPT_RXQUEUESIZE 320 "RxQueueSize"
%token OPT_HEAPSIZE 321 "HeapSize" OPT_INCLUDE 322 "Include"
%token OPT_INT0 323 "INT0" OPT_INT1 324 "INT1" OPT_INT2 325 "INT2" OPT_INT3 326 "INT3"
%token OPT_INT4 327 "INT4" OPT_INT5 328 "INT5" OPT_INT6 329 "INT6" OPT_INT7 330 "INT7"
%token OPT_INVERTED 331 "Inverted" OPT_LANGUAGE 332 "Language" OPT_LIBRARY 333 "Library"
%token OPT_MAINTASKSTACKSIZE 334 "MainTaskStackSize" OPT_MAPSYMBOL 335 "MapSymbol"
%token OPT_MULTITASK 336 "MultiTask" OPT_NAMESPACES 337 "Namespaces"
%token OPT_NAMESTYLE 338 "NameStyle" OPT_NONE 339 "None" OPT_OBJECTS 340 "Objects"
%token OPT_OCMODULATEENABLE 341 "OCModulateEnable" OPT_ORIGSTRTBLFMT 342 "OrigStrTblFmt"
%token OPT_OVERLOAD 343 "Overload" OPT_PERSISTENTSIZE 344 "PersistentSize"
%token OPT_PORTPINENCODING 345 "PortPinEncoding" OPT_RAMSIZE 346 "RamSize"
%token OPT_RAMSTART 347 "RamStart" OPT_REFERENCES 348 "References" OPT_RTC 349 "RTC"
%token OPT_SERIALREADSTROBE 350 "SerialReadStrobe" OPT_SIGNON 351 "SignOn"
%token OPT_STRICT 352 "Strict" OPT_STRINGSIZE 353 "Stringsize"
%token OPT_TARGETDEVICE 354 "TargetDevice" OPT_TASKSTACKMARGIN 355 "TaskStackMargin"
%token OPT_TQINPUTPULLDOWN 356 "tqInputPullDown" OPT_TQINPUTPULLUP 357 "tqInputPullUp"
%token OPT_TQINPUTTRISTATE 358 "tqInputTriState" OPT_TQINVERTIO 359 "tqInvertIO"
%token OPT_TQOPENDRAIN 360 "tqOpenDrain" OPT_TQOUTPUTHIGH 361 "tqOutputHigh"
%token OPT_TQOUTPUTLOW 600 "tqOutputLow" OPT_UARTDELAY 601 "UartDelay"
%token OPT_USERINIT 602 "UserInit" OPT_USERPOSTINIT 603 "UserPostInit"
%token OPT_USERTASK 604 "UserTask" OPT_VANDREL 605 "Vandrel" OPT_X10INTERRUPT 606 "x10Interrupt"

/* Tokens the tokenizer makes of Option and pragma text. */
%token PIN_WORD 297 "Pin" PORT_PIN 298 "port pin" DEVICE_NAME 301 "device name"
%token PRAGMA_WARNING 592 "Warning" PRAGMA_PUSH 593 "Push" PRAGMA_POP 594 "Pop"

/* Preprocessor words. */
%token HASH_INCLUDE 370 "#include" HASH_INCLUDE_PATH 371 "#include_path"
%token HASH_IMPORT 372 "#import" HASH_ERROR 373 "#error" HASH_NOTICE 374 "#notice"
%token HASH_PRAGMA 379 "#pragma"
%token HASH_ASM 375 "#asm" HASH_ENDASM 376 "#endasm" HASH_C 377 "#c" HASH_ENDC 378 "#endc"

/* Keywords. */
%token VERSION 257 "Version" DECLARE 380 "Declare" SUB 381 "Sub" FUNCTION 382 "Function"
%token ISR 383 "ISR" CLASS 385 "Class" ABSTRACT 390 "Abstract" FINAL 391 "Final"
%token PROTECTED 392 "Protected" EXTENDS 401 "Extends" INCLUDES 402 "Includes"
%token NAMESPACE 404 "Namespace" REFERENCE 407 "Reference" BIT 408 "Bit" NIBBLE 409 "Nibble"
%token BOOLEAN 410 "Boolean" BYTE 411 "Byte" INTEGER_KW 412 "Integer"
%token UNSIGNEDINTEGER 413 "UnsignedInteger" LONG 414 "Long" UNSIGNEDLONG 415 "UnsignedLong"
%token SINGLE 416 "Single" DOUBLE 417 "Double" STRING_KW 418 "String" SET 420 "Set"
%token BOUNDEDSTRING 421 "BoundedString" BYTEVECTORDATA 423 "ByteVectorData"
%token BYTEVECTORDATARW 424 "ByteVectorDataRW" INTEGERVECTORDATA 425 "IntegerVectorData"
%token INTEGERVECTORDATARW 426 "IntegerVectorDataRW" LONGVECTORDATA 427 "LongVectorData"
%token LONGVECTORDATARW 428 "LongVectorDataRW" SINGLEVECTORDATA 429 "SingleVectorData"
%token SINGLEVECTORDATARW 430 "SingleVectorDataRW" BYTETABLEDATA 431 "ByteTableData"
%token BYTETABLEDATARW 432 "ByteTableDataRW" INTEGERTABLEDATA 433 "IntegerTableData"
%token INTEGERTABLEDATARW 434 "IntegerTableDataRW" LONGTABLEDATA 435 "LongTableData"
%token LONGTABLEDATARW 436 "LongTableDataRW" SINGLETABLEDATA 437 "SingleTableData"
%token SINGLETABLEDATARW 438 "SingleTableDataRW" STRINGTABLEDATA 439 "StringTableData"
%token STRINGVECTORDATA 440 "StringVectorData" PERSISTENTBOOLEAN 441 "PersistentBoolean"
%token PERSISTENTBYTE 442 "PersistentByte" PERSISTENTINTEGER 443 "PersistentInteger"
%token PERSISTENTLONG 444 "PersistentLong" PERSISTENTSINGLE 445 "PersistentSingle"
%token PERSISTENTSTRING 446 "PersistentString" PERSISTENTSTRUCTURE 447 "PersistentStructure"
%token PERSISTENTTYPE 448 "PersistentType" DO 456 "Do" LOOP 457 "Loop" IF 458 "If"
%token THEN 459 "Then" ELSE 460 "Else" ELSEIF 461 "ElseIf" FOR 462 "For" TO 463 "To"
%token STEP 465 "Step" NEXT 466 "Next" CALL 467 "Call" CALLTASK 468 "CallTask" DIM 469 "Dim"
%token ALIAS 470 "Alias" BASED 471 "Based" WHILE 472 "While" UNTIL 473 "Until" EXIT 474 "Exit"
%token WEND 475 "Wend" GOTO 476 "Goto" SELECT 477 "Select" CASE 478 "Case"
%token DEBUG_PRINT 479 "Debug.Print" CONSOLE_WRITE 480 "Console.Write"
%token CONSOLE_WRITELINE 481 "Console.WriteLine" WITH 482 "With" REGISTER 483 "Register"
%token ATOMIC 498 "Atomic" STRUCTURE 499 "Structure" UNION 500 "Union" ENUM 501 "Enum"
%token TYPE 502 "Type" CONST 561 "Const" NEW 564 "New" STATIC 568 "Static"
%token BYTEALIGN 569 "ByteAlign" VOLATILE 570 "Volatile" PERSISTENT 571 "Persistent"
%token PROGMEM 572 "ProgMem" BYVAL 573 "ByVal" BYREF 574 "ByRef" IMPORTS 579 "Imports"
%token IS 580 "Is" AS 581 "As" SIZEOF 586 "SizeOf"
%token OPTION 258 "Option" END 384 "End" ATTRIBUTES 406 "attributes"
%token PRIVATE 566 "Private" PUBLIC 567 "Public" ATTRIBUTE 576 "Attribute" VB_NAME 577 "VB_Name"
%token MODULE 578 "Module"

/* End and the word after it. */
%token END_ENUM 484 "End Enum" END_FUNCTION 485 "End Function" END_IF 486 "End If"
%token END_SELECT 488 "End Select" END_SUB 489 "End Sub" END_ISR 490 "End ISR"
%token END_WITH 491 "End With" END_STRUCTURE 492 "End Structure" END_UNION 493 "End Union"
%token END_TYPE 494 "End Type" END_ATOMIC 495 "End Atomic" END_CLASS 496 "End Class"
%token END_NAMESPACE 497 "End Namespace"
%token END_MODULE 487 "End Module"

/* Names, literals and line structure. */
%token IDENT 449 "identifier" MEMBER_NAME 450 "member name" INTEGER 451 "integer"
%token REAL 452 "real" STRING 453 "string" BAD_STRING 455 "unclosed string"
%token EOL 584 "end of line" EOF_MARK 585 "end-of-file mark" INDEX_LPAREN 589 "index ("
%token SECTION 399 "section" STRING_STAR 422 "String *" LABEL 582 "label"
%token INIT_COLON 583 "initializer :" SIZE_SUFFIX 588 "size suffix" BRACE_OPEN 590 "({"
%token BRACE_CLOSE 591 "})"

/* Operators, in their Vandrel and their BasicX codes. */
%token V_MOD 523 "Mod" V_NOT 524 "Not" V_EQ 525 "=" V_NE 526 "<>" V_GE 527 ">=" V_LE 528 "<="
%token V_AND 529 "And" V_OR 530 "Or" V_XOR 531 "Xor" V_LT 532 "<" V_GT 533 ">" V_AMP 534 "&"
%token V_PLUS 535 "+" V_MINUS 536 "-" V_BACKSLASH 537 "\\" V_SLASH 538 "/" V_STAR 539 "*"
%token V_CARET 540 "^"
%token B_MOD 542 "Mod " B_NOT 543 "Not " B_EQ 544 "= " B_NE 545 "<> " B_GE 546 ">= " B_LE 547 "<= "
%token B_AND 548 "And " B_OR 549 "Or " B_XOR 550 "Xor " B_LT 551 "< " B_GT 552 "> " B_AMP 553 "& "
%token B_PLUS 554 "+ " B_MINUS 555 "- " B_BACKSLASH 556 "\\ " B_SLASH 557 "/ " B_STAR 558 "* "
%token B_CARET 559 "^ "

/* ---- Expression precedences, lowest first: the Vandrel levels, then the BasicX ones.
   The two sets never meet in one module. ---- */
%left V_XOR
%left V_OR
%left V_AND
%precedence V_NOT
%left V_EQ V_LT V_GT V_NE V_GE V_LE
%left V_AMP
%left V_PLUS V_MINUS
%left V_MOD
%left V_BACKSLASH
%left V_STAR V_SLASH
%precedence V_UNARY
%right V_CARET

%left B_EQ B_LT B_GT B_NE B_GE B_LE
%left B_PLUS B_MINUS B_AMP B_OR B_XOR
%left B_STAR B_SLASH B_BACKSLASH B_MOD B_AND
%precedence B_NOT B_UNARY
%right B_CARET

%start program

%%

/* ---- The module frame ---- */

module_start
    : %empty { SetModuleStatement(false); }
    ;

program
    : module_start header_list element_list module_end
    ;

/* The tokenizer's end-of-file mark follows the last line of every module; after
   "End Module" it ends the module. */
module_end
    : end_module EOF_MARK
    | empty
    ;

end_module
    : END_MODULE end_of_statement {
          if (!HasModuleStatement()) GrammarError("'End Module' with no matching 'Module'");
      }
    | END error {
          GrammarError(HasModuleStatement() ? "expected 'End Module'"
                                            : "Unexpected 'End' statement");
      }
    | END_MODULE error { GrammarError("expected end-of-line following 'End Module'"); }
    ;

header_list
    : header_list header_item
    | empty
    ;

option_mark
    : %empty { optionMode = true; }
    ;

header_item
    : OPTION option_mark option_body { optionMode = false; }
    | MODULE IDENT end_of_statement {
          SetModuleStatement(true);
          CheckModuleName(Take($2.text));
      }
    | ATTRIBUTE VB_NAME assign_op STRING end_of_statement
    | MODULE error { GrammarError("expected module name following 'Module'"); }
    | MODULE IDENT error { GrammarError("expected end-of-line following module name"); }
    | ATTRIBUTE error { GrammarError("expected 'VB_name' following 'Attribute'"); }
    | ATTRIBUTE VB_NAME error { GrammarError("expected '=' following 'VB_name'"); }
    | ATTRIBUTE VB_NAME assign_op error {
          GrammarError("expected module name following 'VB_name ='");
      }
    | ATTRIBUTE VB_NAME assign_op STRING error {
          GrammarError("expected end-of-line following module name");
      }
    | ATTRIBUTE VB_NAME assign_op BAD_STRING error { GrammarError("missing closing quote"); }
    ;

/* ---- Option directives; their values as the actions take them ---- */

option_body
    : OPT_LANGUAGE OPT_VANDREL end_of_statement { SetLanguage(LangVandrel); }
    | OPT_LANGUAGE OPT_BASICX end_of_statement { SetLanguage(LangBasicX); }
    | OPT_LANGUAGE error { GrammarError("unrecognized language specified"); }
    | OPT_LANGUAGE OPT_BASICX error { GrammarError("expected end-of-line following BasicX"); }
    | OPT_LANGUAGE OPT_VANDREL error { GrammarError("expected end-of-line following Vandrel"); }

    | OPT_EXPLICIT end_of_statement
    | OPT_EXPLICIT error { GrammarError("expected end-of-line following Explicit"); }

    | OPT_REFERENCES opt_on_off end_of_statement { SetOptionFlags(OptReferences, $2.integer); }
    | OPT_REFERENCES error { GrammarError("expected end-of-line following References"); }
    | OPT_REFERENCES on_off error { ExpectedEndOfLine($2.integer); }
    | OPT_CLASSES opt_on_off end_of_statement { SetOptionFlags(OptObjects, $2.integer); }
    | OPT_CLASSES error { GrammarError("expected end-of-line following Classes"); }
    | OPT_CLASSES on_off error { ExpectedEndOfLine($2.integer); }
    | OPT_OBJECTS opt_on_off end_of_statement { SetOptionFlags(OptObjects, $2.integer); }
    | OPT_OBJECTS error { GrammarError("expected end-of-line following Objects"); }
    | OPT_OBJECTS on_off error { ExpectedEndOfLine($2.integer); }
    | OPT_NAMESPACES opt_on_off end_of_statement { SetOptionFlags(OptNamespaces, $2.integer); }
    | OPT_NAMESPACES error { GrammarError("expected end-of-line following Namespaces"); }
    | OPT_NAMESPACES on_off error { ExpectedEndOfLine($2.integer); }
    | OPT_OVERLOAD opt_on_off end_of_statement { SetOptionFlags(OptOverload, $2.integer); }
    | OPT_OVERLOAD error { GrammarError("expected end-of-line following Overload"); }
    | OPT_OVERLOAD on_off error { ExpectedEndOfLine($2.integer); }
    | OPT_CALLFUNCTIONS opt_on_off end_of_statement {
          SetOptionFlags(OptCallFunctions, $2.integer);
      }
    | OPT_CALLFUNCTIONS error { GrammarError("expected end-of-line following CallFunctions"); }
    | OPT_CALLFUNCTIONS on_off error { ExpectedEndOfLine($2.integer); }

    | OPT_NAMESTYLE name_style_word end_of_statement { SetNameStyle($2.integer); }
    | OPT_NAMESTYLE error { GrammarError("expected 'C' or 'Basic' following NameStyle"); }
    | OPT_NAMESTYLE name_style_word error {
          GrammarError("expected end-of-line following the name style designation");
      }

    | OPT_STRICT opt_on_off_default end_of_statement { SetOptionFlags(OptStrict, $2.integer); }
    | OPT_STRICT error {
          GrammarError("expected On, Off, Default or end-of-line following Strict");
      }
    | OPT_STRICT on_off_default error { ExpectedEndOfLine($2.integer); }
    | OPT_SIGNON opt_on_off_default end_of_statement { SetSignOn($2.integer); }
    | OPT_SIGNON error {
          GrammarError("expected On, Off, Default or end-of-line following SignOn");
      }
    | OPT_SIGNON on_off_default error { ExpectedEndOfLine($2.integer); }
    | OPT_ALLOCSTR opt_on_off_default end_of_statement { SetOptionFlags(OptAllocStr, $2.integer); }
    | OPT_ALLOCSTR error {
          GrammarError("expected On, Off, Default or end-of-line following AllocStr");
      }
    | OPT_ALLOCSTR on_off_default error { ExpectedEndOfLine($2.integer); }

    | OPT_BASE INTEGER end_of_statement { SetArrayBase($2.integer); }
    | OPT_BASE error { GrammarError("expected constant expression following Base"); }
    | OPT_BASE INTEGER error { GrammarError("expected end-of-line following Base value"); }

    | OPT_STRINGSIZE INTEGER end_of_statement { SetStringSize($2.integer, false); }
    | OPT_STRINGSIZE DEFAULT end_of_statement { SetStringSize(0, true); }
    | OPT_STRINGSIZE error { GrammarError("expected numeric value following StringSize"); }
    | OPT_STRINGSIZE INTEGER error {
          GrammarError("expected end-of-line following string size value");
      }
    | OPT_STRINGSIZE DEFAULT error { GrammarError("expected end-of-line following Default"); }

    | OPT_TARGETDEVICE DEVICE_NAME end_of_statement { SetTargetDevice($2.integer); }
    | OPT_TARGETDEVICE error { GrammarError("unrecognized target device name"); }
    | OPT_TARGETDEVICE DEVICE_NAME error {
          GrammarError("expected end-of-line following target name");
      }

    | OPT_TASKSTACKMARGIN INTEGER end_of_statement { SetTaskStackMargin($2.integer); }
    | OPT_TASKSTACKMARGIN minus INTEGER end_of_statement { SetTaskStackMargin(-$3.integer); }
    | OPT_TASKSTACKMARGIN error {
          GrammarError("expected numeric value following TaskStackMargin");
      }
    | OPT_TASKSTACKMARGIN INTEGER error { GrammarError("expected end-of-line following value"); }
    | OPT_TASKSTACKMARGIN minus error {
          GrammarError("expected %s following %s", "numeric value", "'-'");
      }

    | OPT_CODELIMIT INTEGER opt_ident end_of_statement { SetCodeLimit($2.integer, Take($3.text)); }
    | OPT_CODELIMIT error { GrammarError("expected numeric value following CodeLimit"); }
    | OPT_CODELIMIT INTEGER error {
          GrammarError("expected end-of-line following code limit value");
      }

    | OPT_CODETYPE code_type_word end_of_statement { SetCodeType($2.integer); }
    | OPT_CODETYPE error { GrammarError("expected Native or TQVM following CodeType"); }

    | OPT_PORTPINENCODING on_off end_of_statement { SetPortPinEncoding($2.integer == 0); }
    | OPT_PORTPINENCODING error {
          GrammarError("expected 'On' or 'Off' following PortPinEncoding");
      }
    | OPT_PORTPINENCODING on_off error { ExpectedEndOfLine($2.integer); }

    | port_word STRING end_of_statement {
          ConfigurePort(PinTargetPort, $1.integer, Take($2.text), true);
      }
    | port_word error { GrammarError("expected configuration string"); }
    | port_word BAD_STRING error { GrammarError("missing closing quote"); }
    | pin_number STRING end_of_statement {
          ConfigurePort(PinTargetPin, $1.integer, Take($2.text), true);
      }
    | pin_number pin_mode end_of_statement { SetPinState($1.integer, $2.integer, false); }
    | pin_number pin_mode_list end_of_statement {
          SetPinStates($1.integer, static_cast<ValList*>(Take($2.list)), false);
      }
    | pin_number error { GrammarError("expected pin configuration"); }
    | pin_number pin_mode error {
          GrammarError("expected end-of-line following pin configuration");
      }
    | pin_number BAD_STRING error { GrammarError("missing closing quote"); }
    | port_pin STRING end_of_statement {
          if (const uint32_t pin = ResolvePin($1.integer, true))
              ConfigurePort(PinTargetPin, pin, Take($2.text), true);
      }
    | port_pin pin_mode end_of_statement { SetPinState($1.integer, $2.integer, true); }
    | port_pin pin_mode_list end_of_statement {
          SetPinStates($1.integer, static_cast<ValList*>(Take($2.list)), true);
      }
    | port_pin error { GrammarError("expected pin configuration"); }
    | port_pin pin_mode error {
          GrammarError("expected end-of-line following pin configuration");
      }
    | led_word led_state end_of_statement {
          ConfigurePort(PinTargetLed, $1.integer, $2.integer ? "1" : "0", false);
      }
    | led_word error { GrammarError("expected 'On' or 'Off' following LED name"); }
    | led_word led_state error { GrammarError("expected end-of-line following LED state"); }

    | OPT_RTC on_off end_of_statement { SetRtc($2.integer == 0); }
    | OPT_RTC error { GrammarError("expected 'On' or 'Off' following RTC"); }
    | OPT_RTC on_off error { ExpectedEndOfLine($2.integer); }

    | OPT_USERINIT IDENT end_of_statement { SetUserInit(Take($2.text), false); }
    | OPT_USERINIT error { GrammarError("expected user init routine name following UserInit"); }
    | OPT_USERINIT IDENT error {
          GrammarError("expected end-of-line following user init routine");
      }
    | OPT_USERPOSTINIT IDENT end_of_statement { SetUserInit(Take($2.text), true); }
    | OPT_USERPOSTINIT error {
          GrammarError("expected user init routine name following UserPostInit");
      }
    | OPT_USERPOSTINIT IDENT error {
          GrammarError("expected end-of-line following user post-init routine");
      }
    | OPT_USERTASK IDENT end_of_statement { AddUserTask(Take($2.text)); }
    | OPT_USERTASK error { GrammarError("expected task routine name following UserTask"); }
    | OPT_USERTASK IDENT error {
          GrammarError("expected end-of-line following task routine name");
      }

    | OPT_MULTITASK on_off end_of_statement { SetMultiTask($2.integer == 0); }
    | OPT_MULTITASK error { GrammarError("expected 'On' or 'Off' following MultiTask"); }
    | OPT_MULTITASK on_off error { ExpectedEndOfLine($2.integer); }

    | OPT_UARTDELAY INTEGER end_of_statement { SetUartDelay($2.integer); }
    | OPT_UARTDELAY error { GrammarError("expected integral value following UartDelay"); }
    | OPT_UARTDELAY INTEGER error {
          GrammarError("expected end-of-line following integral value");
      }

    | OPT_PERSISTENTSIZE expr end_of_statement { SetPersistentSize(Take($2.expr)); }

    | OPT_RAMSIZE expr end_of_statement { SetRamSize(Take($2.expr)); }
    | OPT_RAMSIZE error { GrammarError("expected constant expression following RamSize"); }
    | OPT_RAMSIZE expr error {
          GrammarError("expected end-of-line following constant expression");
      }
    | OPT_RAMSTART INTEGER end_of_statement { SetRamStart($2.integer); }
    | OPT_RAMSTART error { GrammarError("expected numeric value following RamStart"); }
    | OPT_RAMSTART INTEGER error { GrammarError("expected end-of-line following value"); }

    | OPT_HEAPSIZE expr end_of_statement { SetHeapSize(Take($2.expr), false); }
    | OPT_HEAPSIZE error { GrammarError("expected constant expression following HeapSize"); }
    | OPT_HEAPSIZE expr error {
          GrammarError("expected end-of-line following constant expression");
      }
    | OPT_HEAPLIMIT expr end_of_statement { SetHeapLimit(Take($2.expr)); }
    | OPT_HEAPLIMIT ON end_of_statement { SetHeapLimitValue(-1); }
    | OPT_HEAPLIMIT OFF end_of_statement { SetHeapLimitValue(0); }
    | OPT_HEAPLIMIT error { GrammarError("expected constant expression following HeapSize"); }
    | OPT_HEAPLIMIT expr error {
          GrammarError("expected end-of-line following constant expression");
      }
    | OPT_HEAPLIMIT ON error { GrammarError("expected end-of-line following On"); }
    | OPT_HEAPLIMIT OFF error { GrammarError("expected end-of-line following Off"); }
    | OPT_HEAPRESERVE expr end_of_statement { SetHeapSize(Take($2.expr), true); }
    | OPT_HEAPRESERVE error {
          GrammarError("expected constant expression following HeapReserve");
      }
    | OPT_HEAPRESERVE expr error {
          GrammarError("expected end-of-line following constant expression");
      }
    | OPT_MAINTASKSTACKSIZE expr end_of_statement { SetMainTaskStackSize(Take($2.expr)); }
    | OPT_MAINTASKSTACKSIZE error {
          GrammarError("expected constant expression following MainTaskStackSize");
      }

    | OPT_MAPSYMBOL IDENT IDENT end_of_statement { MapSymbol(Take($2.text), Take($3.text)); }
    | OPT_MAPSYMBOL STRING IDENT end_of_statement { MapSymbol(Take($2.text), Take($3.text)); }
    | OPT_MAPSYMBOL error { GrammarError("expected identifier following MapSymbol"); }
    | OPT_MAPSYMBOL IDENT error { GrammarError("expected identifier following mapped symbol"); }
    | OPT_MAPSYMBOL IDENT IDENT error { GrammarError("expected end-of-line following identifier"); }
    | OPT_MAPSYMBOL STRING error { GrammarError("expected identifier following mapped symbol"); }
    | OPT_MAPSYMBOL STRING IDENT error {
          GrammarError("expected end-of-line following identifier");
      }
    | OPT_MAPSYMBOL BAD_STRING error { GrammarError("missing closing quote"); }

    | OPT_EMITUSERPERSISTENT expr end_of_statement { SetUserPersistentInit(Take($2.expr)); }
    | OPT_EMITUSERPERSISTENT OFF end_of_statement { SetUserPersistentInit(nullptr); }
    | OPT_EMITUSERPERSISTENT error {
          GrammarError("expected constant expression or 'Off' following EmitUserPersistent");
      }
    | OPT_EMITUSERPERSISTENT expr error {
          GrammarError("expected end-of-line following constant expression");
      }
    | OPT_EMITUSERPERSISTENT OFF error { GrammarError("expected end-of-line following 'Off'"); }
    | OPT_EMITSYSTEMPERSISTENT on_off end_of_statement { SetSystemPersistentEmit($2.integer == 0); }
    | OPT_EMITSYSTEMPERSISTENT error {
          GrammarError("expected On or Off following EmitSystemPersistent");
      }
    | OPT_EMITSYSTEMPERSISTENT on_off error { ExpectedEndOfLine($2.integer); }

    | OPT_RXQUEUESIZE expr end_of_statement { SetQueueSize(Take($2.expr), false); }
    | OPT_RXQUEUESIZE error {
          GrammarError("expected constant expression following RxQueueSize");
      }
    | OPT_RXQUEUESIZE expr error {
          GrammarError("expected end-of-line following constant expression");
      }
    | OPT_TXQUEUESIZE expr end_of_statement { SetQueueSize(Take($2.expr), true); }
    | OPT_TXQUEUESIZE error {
          GrammarError("expected constant expression following TxQueueSize");
      }
    | OPT_TXQUEUESIZE expr error {
          GrammarError("expected end-of-line following constant expression");
      }

    | OPT_CONSOLESPEED expr end_of_statement { SetConsoleSpeed(Take($2.expr)); }
    | OPT_CONSOLESPEED DEFAULT end_of_statement { SetConsoleSpeed(nullptr); }
    | OPT_CONSOLESPEED error {
          GrammarError("expected constant expression following ConsoleSpeed");
      }
    | OPT_CONSOLESPEED expr error {
          GrammarError("expected end-of-line following constant expression");
      }
    | OPT_CONSOLESPEED DEFAULT error { GrammarError("expected end-of-line following Default"); }
    | OPT_CONSOLE channel_word end_of_statement { SetConsoleChannel($2.integer, false); }
    | OPT_CONSOLE pin_number end_of_statement { SetConsolePin($2.integer, false, false); }
    | OPT_CONSOLE pin_number OPT_INVERTED end_of_statement {
          SetConsolePin($2.integer, false, true);
      }
    | OPT_CONSOLE port_pin end_of_statement { SetConsolePin($2.integer, true, false); }
    | OPT_CONSOLE port_pin OPT_INVERTED end_of_statement { SetConsolePin($2.integer, true, true); }
    | OPT_CONSOLE DEFAULT end_of_statement { SetConsoleChannel(1, true); }
    | OPT_CONSOLE error {
          GrammarError("expected serial channel or pin designator following Console");
      }
    | OPT_CONSOLE channel_word error {
          GrammarError("expected end-of-line following serial channel designator");
      }
    | OPT_CONSOLE DEFAULT error { GrammarError("expected end-of-line following Default"); }
    | OPT_CONSOLE pin_number error {
          GrammarError("expected \"Inverted\" or EOL pin designation");
      }
    | OPT_CONSOLE port_pin error { GrammarError("expected \"Inverted\" or EOL pin designation"); }
    | OPT_CONSOLE pin_number OPT_INVERTED error {
          GrammarError("expected end-of-line following \"Inverted\"");
      }
    | OPT_CONSOLE port_pin OPT_INVERTED error {
          GrammarError("expected end-of-line following \"Inverted\"");
      }
    | OPT_DEBUG channel_word end_of_statement { SetDebugChannel($2.integer); }
    | OPT_DEBUG error { GrammarError("expected debug channel following Debug"); }
    | OPT_DEBUG channel_word error { GrammarError("expected end-of-line following Debug channel"); }
    | OPT_SERIALREADSTROBE pin_number end_of_statement { SetSerialReadStrobe($2.integer, false); }
    | OPT_SERIALREADSTROBE port_pin end_of_statement { SetSerialReadStrobe($2.integer, true); }
    | OPT_SERIALREADSTROBE error {
          GrammarError("expected a pin designator following SerialReadStrobe");
      }
    | OPT_SERIALREADSTROBE pin_number error {
          GrammarError("expected end-of-line following strobe pin designator");
      }
    | OPT_SERIALREADSTROBE port_pin error {
          GrammarError("expected end-of-line following strobe pin designator");
      }
    | OPT_COMCHANNELS expr end_of_statement { SetComChannels(Take($2.expr)); }
    | OPT_COMCHANNELS error {
          GrammarError("expected constant expression following ComChannels");
      }
    | OPT_COMCHANNELS expr error {
          GrammarError("expected end-of-line following constant expression");
      }

    | OPT_ATNCHAR expr end_of_statement { SetAtnChar(Take($2.expr)); }
    | OPT_ATNCHAR OFF end_of_statement { SetAtnChar(nullptr); }
    | OPT_ATNCHAR DEFAULT end_of_statement { SetAtnChar(nullptr); }
    | OPT_ATNCHAR error { GrammarError("expected constant expression following AtnChar"); }
    | OPT_ATNCHAR expr error {
          GrammarError("expected end-of-line following ATN character value");
      }
    | OPT_ATNCHAR DEFAULT error { GrammarError("expected end-of-line following Default"); }
    | OPT_ATNCHAR OFF error { GrammarError("expected end-of-line following Off"); }

    | OPT_OCMODULATEENABLE INTEGER end_of_statement { SetOCModulateEnable($2.integer); }
    | OPT_OCMODULATEENABLE error {
          GrammarError("expected an integral value following OCModulateEnable");
      }
    | OPT_OCMODULATEENABLE INTEGER error {
          GrammarError("expected end-of-line following integral value");
      }
    | OPT_X10INTERRUPT interrupt_word end_of_statement { SetX10Interrupt($2.integer); }
    | OPT_X10INTERRUPT error {
          GrammarError("expected interrupt designator following X10Interrupt");
      }
    | OPT_X10INTERRUPT interrupt_word error {
          GrammarError("expected end-of-line following interrupt designator");
      }
    | OPT_DEFAULTISR on_off end_of_statement { SetDefaultIsr($2.integer == 0); }
    | OPT_DEFAULTISR on_off error { ExpectedEndOfLine($2.integer); }

    | OPT_DEVICEPARAMETER IDENT IDENT end_of_statement {
          SetDeviceParameterText(Take($2.text), Take($3.text));
      }
    | OPT_DEVICEPARAMETER IDENT INTEGER end_of_statement {
          SetDeviceParameterNumber(Take($2.text), $3.integer);
      }
    | OPT_DEVICEPARAMETER IDENT STRING end_of_statement {
          SetDeviceParameterText(Take($2.text), Take($3.text));
      }
    | OPT_DEVICEPARAMETER error {
          GrammarError("expected parameter name following DeviceParameter");
      }
    | OPT_DEVICEPARAMETER IDENT error {
          GrammarError("expected parameter value following parameter name");
      }
    | OPT_DEVICEPARAMETER IDENT IDENT error {
          GrammarError("expected end-of-line following parameter value");
      }
    | OPT_DEVICEPARAMETER IDENT INTEGER error {
          GrammarError("expected end-of-line following parameter value");
      }
    | OPT_DEVICEPARAMETER IDENT STRING error {
          GrammarError("expected end-of-line following parameter value");
      }

    | OPT_EXTRAMCONFIG on_off end_of_statement { SetExtRamConfigOnOff($2.integer == 0); }
    | OPT_EXTRAMCONFIG expr end_of_statement { SetExtRamConfig(Take($2.expr)); }
    | OPT_EXTRAMCONFIG error {
          GrammarError("expected On, Off or constant expression following ExtRamConfig");
      }
    | OPT_EXTRAMCONFIG on_off error { ExpectedEndOfLine($2.integer); }
    | OPT_EXTRAMCONFIG expr error { GrammarError("expected end-of-line following expression"); }

    | OPT_LIBRARY STRING end_of_statement { AddLibrary(Take($2.text)); }
    | OPT_LIBRARY error { GrammarError("expected filename following Library"); }
    | OPT_LIBRARY STRING error { GrammarError("expected end-of-line following filename"); }
    | OPT_ARDUINO STRING end_of_statement { SetArduino(Take($2.text)); }
    | OPT_ARDUINO end_of_statement { SetArduino(nullptr); }
    | OPT_ARDUINO error { GrammarError("expected directory following Arduino"); }
    | OPT_ARDUINO STRING error { GrammarError("expected end-of-line following directory"); }
    | OPT_ORIGSTRTBLFMT end_of_statement

    | OPT_INCLUDE name_list end_of_statement {
          IncludePeripherals(1, static_cast<StringList*>(Take($2.list)));
      }
    | OPT_INCLUDE access_word name_list end_of_statement {
          IncludePeripherals($2.integer, static_cast<StringList*>(Take($3.list)));
      }
    | OPT_INCLUDE error { GrammarError("expected identifier following Include"); }
    | OPT_INCLUDE PUBLIC error { GrammarError("expected identifier following Public"); }
    | OPT_INCLUDE PRIVATE error { GrammarError("expected identifier following Private"); }

    | error { GrammarError("unrecognized Option"); }
    ;

minus
    : V_MINUS
    | B_MINUS
    ;

code_type_word
    : OPT_NATIVE { $$.integer = 2; }
    | OPT_CPP { $$.integer = 3; }
    | OPT_TQVM { $$.integer = 0; }
    ;

name_style_word
    : OPT_BASIC { $$.integer = 0; }
    | OPT_NATIVE { $$.integer = 1; }
    ;

interrupt_word
    : OPT_INT0 { $$.integer = 0; }
    | OPT_INT1 { $$.integer = 1; }
    | OPT_INT2 { $$.integer = 2; }
    | OPT_INT3 { $$.integer = 3; }
    | OPT_INT4 { $$.integer = 4; }
    | OPT_INT5 { $$.integer = 5; }
    | OPT_INT6 { $$.integer = 6; }
    | OPT_INT7 { $$.integer = 7; }
    ;

channel_word
    : OPT_NONE { $$.integer = 0; }
    | OPT_COM1 { $$.integer = 1; }
    | OPT_COM2 { $$.integer = 2; }
    | OPT_COM3 { $$.integer = 3; }
    | OPT_COM4 { $$.integer = 4; }
    | OPT_COM5 { $$.integer = 5; }
    | OPT_COM6 { $$.integer = 6; }
    | OPT_COM7 { $$.integer = 7; }
    | OPT_COM8 { $$.integer = 8; }
    | OPT_COM9 { $$.integer = 9; }
    | OPT_COM10 { $$.integer = 10; }
    | OPT_COM11 { $$.integer = 11; }
    | OPT_COM12 { $$.integer = 12; }
    ;

opt_ident
    : IDENT
    | empty
    ;

/* The port number of each port word. */
port_word
    : OPT_PORTA { $$.integer = 0; }
    | OPT_PORTB { $$.integer = 1; }
    | OPT_PORTC { $$.integer = 2; }
    | OPT_PORTD { $$.integer = 3; }
    | OPT_PORTE { $$.integer = 4; }
    | OPT_PORTF { $$.integer = 5; }
    | OPT_PORTG { $$.integer = 6; }
    | OPT_PORTH { $$.integer = 7; }
    | OPT_PORTJ { $$.integer = 9; }
    | OPT_PORTK { $$.integer = 10; }
    | OPT_PORTL { $$.integer = 11; }
    | OPT_PORTQ { $$.integer = 15; }
    ;

pin_number
    : PIN_WORD INTEGER { $$.integer = $2.integer; }
    ;

port_pin
    : PORT_PIN
    ;

/* Pin states: the bx words are the same tokens as the tq words. */
pin_mode
    : OPT_TQOUTPUTLOW { $$.integer = 0; }
    | OPT_TQOUTPUTHIGH { $$.integer = 1; }
    | OPT_TQINPUTTRISTATE { $$.integer = 2; }
    | OPT_TQINPUTPULLUP { $$.integer = 3; }
    | OPT_TQINPUTPULLDOWN { $$.integer = 6; }
    | OPT_TQINVERTIO { $$.integer = 7; }
    | OPT_TQOPENDRAIN { $$.integer = 9; }
    ;

/* The states of a list, in source order. */
pin_mode_list
    : pin_mode ',' pin_mode_rest {
          ValList* states = static_cast<ValList*>($3.list);
          states->InsertAt(0, $1.integer);
          $$.list = states;
      }
    ;

pin_mode_rest
    : pin_mode_list
    | pin_mode {
          ValList* states = new ValList();
          states->Add($1.integer);
          $$.list = states;
      }
    ;

led_word
    : OPT_REDLED { $$.integer = 2; }
    | OPT_GREENLED { $$.integer = 3; }
    | OPT_YELLOWLED { $$.integer = 4; }
    ;

led_state
    : OPT_TQOUTPUTLOW { $$.integer = 0; }
    | OPT_TQOUTPUTHIGH { $$.integer = 1; }
    | ON { $$.integer = 0; }
    | OFF { $$.integer = 1; }
    ;

/* A flag option without a value counts as On. */
opt_on_off
    : on_off
    | empty { $$.integer = 0; }
    ;

opt_on_off_default
    : on_off_default
    | empty { $$.integer = 0; }
    ;

on_off_default
    : on_off
    | DEFAULT { $$.integer = 2; }
    ;

on_off
    : ON { $$.integer = 0; }
    | OFF { $$.integer = 1; }
    ;

/* ---- #pragma ---- */

pragma_mark
    : %empty { pragmaMode = true; }
    ;

pragma_directive
    : HASH_PRAGMA pragma_mark pragma_body { pragmaMode = false; }
    ;

pragma_body
    : PRAGMA_WARNING '(' warning_list ')' end_of_statement
    | IDENT '(' IDENT ':' INTEGER ')' end_of_statement {
          if (IsPragma($1.text, "StackUse")) SetStackUse(Take($3.text), $5.integer);
      }
    | IDENT '(' IDENT ':' name_list ')' end_of_statement
    | IDENT '(' IDENT ')' end_of_statement
    | IDENT '(' INTEGER ')' end_of_statement {
          if (IsPragma($1.text, "StackUse")) SetStackUse(nullptr, $3.integer);
      }
    | PRAGMA_WARNING error { GrammarError("expected left parenthesis following 'Warning'"); }
    | PRAGMA_WARNING '(' error {
          GrammarError("expected warning option list following left parenthesis");
      }
    | PRAGMA_WARNING '(' warning_list ')' error {
          GrammarError("expected end-of-line following right parenthesis");
      }
    | IDENT error { GrammarError("expected left parenthesis following pragma type name"); }
    | IDENT '(' error {
          GrammarError("expected procedure name or stack depth value following left "
                       "parenthesis");
      }
    | IDENT '(' INTEGER error {
          GrammarError("expected right parenthesis following stack depth value");
      }
    | IDENT '(' INTEGER ')' error {
          GrammarError("expected end-of-line following right parenthesis");
      }
    | IDENT '(' IDENT error {
          GrammarError("expected ':' or right parenthesis following procedure name");
      }
    | IDENT '(' IDENT ')' error {
          GrammarError("expected end-of-line following right parenthesis");
      }
    | IDENT '(' IDENT ':' error {
          GrammarError("expected stack depth value or target list following ':'");
      }
    | IDENT '(' IDENT ':' INTEGER error {
          GrammarError("expected right parenthesis following stack depth value");
      }
    | IDENT '(' IDENT ':' INTEGER ')' error {
          GrammarError("expected end-of-line following right parenthesis");
      }
    | IDENT '(' IDENT ':' name_list ')' error {
          GrammarError("expected end-of-line following right parenthesis");
      }
    ;

warning_list
    : warning_list ';' warning_item
    | warning_item
    | warning_list error {
          GrammarError(ErrorAtLineEnd() ? "expected right parenthesis following warning option list"
                                        : "expected ';' following warning option");
      }
    | warning_list ';' error { GrammarError("expected warning option following ';'"); }
    ;

warning_item
    : IDENT ':' on_off_default
    | INTEGER ':' on_off_default
    | PRAGMA_PUSH
    | PRAGMA_POP
    | IDENT error { GrammarError("expected ';' following warning id"); }
    | IDENT ':' error { GrammarError("expected 'On', 'Off' or 'Default' following ':'"); }
    | INTEGER error { GrammarError("expected ';' following warning number"); }
    | INTEGER ':' error { GrammarError("expected 'On', 'Off' or 'Default' following ':'"); }
    ;

/* ---- Program elements ---- */

element_list
    : element element_list
    | empty
    ;

element
    : HASH_INCLUDE STRING end_of_statement { IncludeFile(Take($2.text), nullptr); }
    | HASH_INCLUDE IDENT STRING end_of_statement { IncludeFile(Take($3.text), Take($2.text)); }
    | HASH_INCLUDE_PATH STRING end_of_statement { SetIncludePath(Take($2.text)); }
    | HASH_IMPORT STRING opt_name_list end_of_statement {
          ImportDeclarations(Take($2.text), static_cast<StringList*>(Take($3.list)), 0, nullptr);
      }
    | HASH_IMPORT IDENT STRING opt_name_list end_of_statement {
          ImportDeclarations(Take($3.text), static_cast<StringList*>(Take($4.list)), 0,
                             Take($2.text));
      }
    | HASH_IMPORT access_word STRING opt_name_list end_of_statement {
          ImportDeclarations(Take($3.text), static_cast<StringList*>(Take($4.list)), $2.integer,
                             nullptr);
      }
    | HASH_IMPORT IDENT access_word STRING opt_name_list end_of_statement {
          ImportDeclarations(Take($4.text), static_cast<StringList*>(Take($5.list)), $3.integer,
                             Take($2.text));
      }
    | message_directive
    | pragma_directive
    | EOF_MARK
    | ATTRIBUTES error { ReportExpectedFollowing("identifier", Take($1.text2)); }
    | HASH_INCLUDE error { GrammarError("expected quoted filename following '#include'"); }
    | HASH_INCLUDE IDENT error {
          GrammarError("expected quoted filename following language identifier");
      }
    | HASH_INCLUDE STRING error { GrammarError("expected end-of-line following filename"); }
    | HASH_INCLUDE IDENT STRING error {
          GrammarError("expected end-of-line following filename");
      }
    | HASH_INCLUDE BAD_STRING error { GrammarError("missing closing quote"); }
    | HASH_INCLUDE IDENT BAD_STRING error { GrammarError("missing closing quote"); }
    | HASH_INCLUDE_PATH error {
          GrammarError("expected quoted path list following '#include_path'");
      }
    | HASH_INCLUDE_PATH STRING error {
          GrammarError("expected end-of-line following include path list");
      }
    | HASH_INCLUDE_PATH BAD_STRING error { GrammarError("missing closing quote"); }
    | HASH_IMPORT error {
          GrammarError("expected 'Public', 'Private' or quoted filename following '#import'");
      }
    | HASH_IMPORT IDENT error {
          GrammarError("expected 'Public', 'Private' or quoted filename following '%s'",
                       $2.text);
      }
    | HASH_IMPORT PUBLIC error { GrammarError("expected quoted filename following 'Public'"); }
    | HASH_IMPORT IDENT PUBLIC error {
          GrammarError("expected quoted filename following 'Public'");
      }
    | HASH_IMPORT PRIVATE error { GrammarError("expected quoted filename following 'Private'"); }
    | HASH_IMPORT IDENT PRIVATE error {
          GrammarError("expected quoted filename following 'Private'");
      }
    | HASH_IMPORT STRING error { GrammarError("expected identifier list following filename"); }
    | HASH_IMPORT IDENT STRING error {
          GrammarError("expected identifier list following filename");
      }
    | HASH_IMPORT access_word STRING error {
          GrammarError("expected identifier list following filename");
      }
    | HASH_IMPORT IDENT access_word STRING error {
          GrammarError("expected identifier list following filename");
      }
    | HASH_IMPORT BAD_STRING error { GrammarError("missing closing quote"); }
    | HASH_IMPORT access_word BAD_STRING error { GrammarError("missing closing quote"); }
    | HASH_IMPORT IDENT BAD_STRING error { GrammarError("missing closing quote"); }
    | HASH_IMPORT IDENT access_word BAD_STRING error { GrammarError("missing closing quote"); }
    | error { ReportMisplacedElement(); }
    ;

/* ---- Pieces of the declaration and statement grammar ---- */

message_directive
    : HASH_ERROR STRING end_of_statement { Error(MsgError, "%s", $2.text); }
    | HASH_NOTICE STRING end_of_statement { Error(MsgNotice, "%s", $2.text); }
    | HASH_ERROR BAD_STRING error { GrammarError("missing closing quote"); }
    | HASH_ERROR STRING error {
          GrammarError("expected end-of-line following error message string");
      }
    | HASH_ERROR error { GrammarError("expected error message string following '#error'"); }
    | HASH_NOTICE BAD_STRING error { GrammarError("missing closing quote"); }
    | HASH_NOTICE STRING error { GrammarError("expected end-of-line following notice string"); }
    | HASH_NOTICE error { GrammarError("expected notice string following '#notice'"); }
    ;

access_word
    : PUBLIC { $$.integer = 1; }
    | PRIVATE { $$.integer = 4; }
    ;

opt_name_list
    : name_list
    | empty
    ;

name_list
    : name_list ',' IDENT { AddToStringList(static_cast<StringList*>($1.list), Take($3.text)); }
    | name_list ',' STRING { AddToStringList(static_cast<StringList*>($1.list), Take($3.text)); }
    | IDENT { $$.list = NewStringList(Take($1.text)); }
    | STRING { $$.list = NewStringList(Take($1.text)); }
    | name_list error {
          /* Only the list of a pragma can be cut short by the end of its line. */
          GrammarError(ErrorAtLineEnd() ? "expected right parenthesis following target list"
                                        : "expected comma following identifier");
      }
    | name_list ',' error { GrammarError("expected identifier following comma"); }
    ;

end_of_statement
    : EOL
    | ':' {
          if (GetLanguage() == LangBasicX)
              GrammarError("multiple statements per line are not supported in BasicX mode");
      }
    ;

assign_op
    : V_EQ
    | B_EQ
    ;

/* Expressions: one set of operators per language. */
expr
    : name_ref
    | literal
    | expr V_XOR expr { $$.expr = NewBinary(OpXor, Take($1.expr), Take($3.expr)); }
    | expr V_OR expr { $$.expr = NewBinary(OpOr, Take($1.expr), Take($3.expr)); }
    | expr V_AND expr { $$.expr = NewBinary(OpAnd, Take($1.expr), Take($3.expr)); }
    | V_NOT expr { $$.expr = NewUnary(OpNot, Take($2.expr)); }
    | expr V_EQ expr { $$.expr = NewBinary(OpEq, Take($1.expr), Take($3.expr)); }
    | expr V_LT expr { $$.expr = NewBinary(OpLt, Take($1.expr), Take($3.expr)); }
    | expr V_GT expr { $$.expr = NewBinary(OpGt, Take($1.expr), Take($3.expr)); }
    | expr V_NE expr { $$.expr = NewBinary(OpNe, Take($1.expr), Take($3.expr)); }
    | expr V_GE expr { $$.expr = NewBinary(OpGe, Take($1.expr), Take($3.expr)); }
    | expr V_LE expr { $$.expr = NewBinary(OpLe, Take($1.expr), Take($3.expr)); }
    | expr V_AMP expr { $$.expr = nullptr; /* string sums come with their node */ }
    | expr V_PLUS expr { $$.expr = NewBinary(OpAdd, Take($1.expr), Take($3.expr)); }
    | expr V_MINUS expr { $$.expr = NewBinary(OpSub, Take($1.expr), Take($3.expr)); }
    | expr V_MOD expr { $$.expr = NewBinary(OpMod, Take($1.expr), Take($3.expr)); }
    | expr V_BACKSLASH expr { $$.expr = NewBinary(OpIntDiv, Take($1.expr), Take($3.expr)); }
    | expr V_STAR expr { $$.expr = NewBinary(OpMul, Take($1.expr), Take($3.expr)); }
    | expr V_SLASH expr { $$.expr = NewBinary(OpDiv, Take($1.expr), Take($3.expr)); }
    | V_MINUS expr %prec V_UNARY { $$.expr = NewUnary(OpSub, Take($2.expr)); }
    | V_PLUS expr %prec V_UNARY { $$.expr = Take($2.expr); }
    | expr V_CARET expr { $$.expr = NewBinary(OpPow, Take($1.expr), Take($3.expr)); }
    | expr B_XOR expr { $$.expr = NewBinary(OpXor, Take($1.expr), Take($3.expr)); }
    | expr B_OR expr { $$.expr = NewBinary(OpOr, Take($1.expr), Take($3.expr)); }
    | expr B_AND expr { $$.expr = NewBinary(OpAnd, Take($1.expr), Take($3.expr)); }
    | B_NOT expr { $$.expr = NewUnary(OpNot, Take($2.expr)); }
    | expr B_EQ expr { $$.expr = NewBinary(OpEq, Take($1.expr), Take($3.expr)); }
    | expr B_LT expr { $$.expr = NewBinary(OpLt, Take($1.expr), Take($3.expr)); }
    | expr B_GT expr { $$.expr = NewBinary(OpGt, Take($1.expr), Take($3.expr)); }
    | expr B_NE expr { $$.expr = NewBinary(OpNe, Take($1.expr), Take($3.expr)); }
    | expr B_GE expr { $$.expr = NewBinary(OpGe, Take($1.expr), Take($3.expr)); }
    | expr B_LE expr { $$.expr = NewBinary(OpLe, Take($1.expr), Take($3.expr)); }
    | expr B_AMP expr { $$.expr = nullptr; /* string sums come with their node */ }
    | expr B_PLUS expr { $$.expr = NewBinary(OpAdd, Take($1.expr), Take($3.expr)); }
    | expr B_MINUS expr { $$.expr = NewBinary(OpSub, Take($1.expr), Take($3.expr)); }
    | expr B_MOD expr { $$.expr = NewBinary(OpMod, Take($1.expr), Take($3.expr)); }
    | expr B_BACKSLASH expr { $$.expr = NewBinary(OpIntDiv, Take($1.expr), Take($3.expr)); }
    | expr B_STAR expr { $$.expr = NewBinary(OpMul, Take($1.expr), Take($3.expr)); }
    | expr B_SLASH expr { $$.expr = NewBinary(OpDiv, Take($1.expr), Take($3.expr)); }
    | B_MINUS expr %prec B_UNARY { $$.expr = NewUnary(OpSub, Take($2.expr)); }
    | B_PLUS expr %prec B_UNARY { $$.expr = Take($2.expr); }
    | expr B_CARET expr { $$.expr = NewBinary(OpPow, Take($1.expr), Take($3.expr)); }
    | '(' expr ')' { $$.expr = NewUnary(OpParen, Take($2.expr)); }
    | expr V_XOR error { GrammarError("expected expression following 'Xor'"); }
    | expr V_OR error { GrammarError("expected expression following 'Or'"); }
    | expr V_AND error { GrammarError("expected expression following 'And'"); }
    | V_NOT error { GrammarError("expected expression following 'Not'"); }
    | expr V_EQ error { GrammarError("expected expression following '='"); }
    | expr V_LT error { GrammarError("expected expression following '<'"); }
    | expr V_GT error { GrammarError("expected expression following '>'"); }
    | expr V_NE error { GrammarError("expected expression following '<>'"); }
    | expr V_GE error { GrammarError("expected expression following '>='"); }
    | expr V_LE error { GrammarError("expected expression following '<='"); }
    | expr V_AMP error { GrammarError("expected expression following '&'"); }
    | expr V_PLUS error { GrammarError("expected expression following '+'"); }
    | expr V_MINUS error { GrammarError("expected expression following '-'"); }
    | expr V_MOD error { GrammarError("expected expression following 'Mod'"); }
    | expr V_BACKSLASH error { GrammarError("expected expression following '\\'"); }
    | expr V_STAR error { GrammarError("expected expression following '*'"); }
    | expr V_SLASH error { GrammarError("expected expression following '/'"); }
    | V_MINUS error { GrammarError("expected expression following '-'"); }
    | V_PLUS error { GrammarError("expected expression following '+'"); }
    | expr V_CARET error { GrammarError("expected expression following '^'"); }
    | expr B_XOR error { GrammarError("expected expression following 'Xor'"); }
    | expr B_OR error { GrammarError("expected expression following 'Or'"); }
    | expr B_AND error { GrammarError("expected expression following 'And'"); }
    | B_NOT error { GrammarError("expected expression following 'Not'"); }
    | expr B_EQ error { GrammarError("expected expression following '='"); }
    | expr B_LT error { GrammarError("expected expression following '<'"); }
    | expr B_GT error { GrammarError("expected expression following '>'"); }
    | expr B_NE error { GrammarError("expected expression following '<>'"); }
    | expr B_GE error { GrammarError("expected expression following '>='"); }
    | expr B_LE error { GrammarError("expected expression following '<='"); }
    | expr B_AMP error { GrammarError("expected expression following '&'"); }
    | expr B_PLUS error { GrammarError("expected expression following '+'"); }
    | expr B_MINUS error { GrammarError("expected expression following '-'"); }
    | expr B_MOD error { GrammarError("expected expression following 'Mod'"); }
    | expr B_BACKSLASH error { GrammarError("expected expression following '\\'"); }
    | expr B_STAR error { GrammarError("expected expression following '*'"); }
    | expr B_SLASH error { GrammarError("expected expression following '/'"); }
    | B_MINUS error { GrammarError("expected expression following '-'"); }
    | B_PLUS error { GrammarError("expected expression following '+'"); }
    | expr B_CARET error { GrammarError("expected expression following '^'"); }
    | '(' error { GrammarError("unexpected token following '('"); }
    | '(' expr ',' error {
          GrammarError("unexpected ',' following expression (possibly missing 'Call')");
      }
    | '(' expr error { GrammarError("expected ')'"); }
    ;

expr_list
    : expr_list ',' expr
    | expr
    | expr_list ',' error { GrammarError("expected expression following ','"); }
    ;

/* Only a plain name builds its term so far. */
name_ref
    : IDENT opt_qualifiers {
          if (!$2.integer) $$.expr = MakeTerm(Take($1.text));
      }
    | IDENT '(' expr_list ')' opt_qualifiers
    | IDENT '(' ')' opt_qualifiers
    | IDENT INDEX_LPAREN expr_list ')' opt_qualifiers
    | IDENT INDEX_LPAREN ')' opt_qualifiers
    | '@' IDENT opt_qualifiers
    | '@' IDENT '(' expr_list ')' opt_qualifiers
    | '@' IDENT '(' ')' opt_qualifiers
    | '@' IDENT INDEX_LPAREN expr_list ')' opt_qualifiers
    | '@' IDENT INDEX_LPAREN ')' opt_qualifiers
    | IDENT '(' error { GrammarError("expected expression list, identifier \"%s\"", $1.text); }
    | IDENT '(' expr_list error {
          GrammarError("missing comma, operator or right parenthesis, identifier \"%s\"",
                       $1.text);
      }
    | IDENT INDEX_LPAREN error {
          GrammarError("expected expression list, identifier \"%s\"", $1.text);
      }
    | IDENT INDEX_LPAREN expr_list error {
          GrammarError("missing comma, operator or right parenthesis, identifier \"%s\"",
                       $1.text);
      }
    | '@' error { GrammarError("expected identifier following '@'"); }
    | '@' IDENT '(' error {
          GrammarError("expected expression list, identifier \"%s\"", $2.text);
      }
    | '@' IDENT '(' expr_list error {
          GrammarError("missing comma, operator or right parenthesis, identifier \"%s\"",
                       $2.text);
      }
    | '@' IDENT INDEX_LPAREN error {
          GrammarError("expected expression list, identifier \"%s\"", $2.text);
      }
    | '@' IDENT INDEX_LPAREN expr_list error {
          GrammarError("missing comma, operator or right parenthesis, identifier \"%s\"",
                       $2.text);
      }
    ;

literal
    : INTEGER { $$.expr = MakeConstant(TokInteger, $1); }
    | REAL { $$.expr = MakeConstant(TokReal, $1); }
    | STRING { $$.expr = MakeConstant(TokStringLit, $1); }
    | BAD_STRING error { GrammarError("missing closing quote"); }
    ;

/* The value tells whether qualifiers follow. */
opt_qualifiers
    : qualifier_chain { $$.integer = 1; }
    | empty { $$.integer = 0; }
    ;

qualifier_chain
    : qualifier_chain qualifier
    | qualifier
    ;

member_ref
    : MEMBER_NAME
    ;

qualifier
    : member_ref
    | MEMBER_NAME '(' ')'
    | MEMBER_NAME '(' expr_list ')'
    | MEMBER_NAME '(' error { GrammarError("expected expression list following \".(\""); }
    | MEMBER_NAME '(' expr_list error {
          GrammarError("missing comma, operator or right parenthesis following expression "
                       "list");
      }
    ;

empty
    : %empty
    ;
