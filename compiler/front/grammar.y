/* The grammar of Vandrel and BasicX modules. The generation step (grammar.m4) turns it
   into the tables of Parser::ParseLoop and the actions of Parser::RunRuleAction, which
   run as members of the Parser; $$ and $n are TokenValues, and an action that keeps a
   text, list or expression of a symbol takes it out with Take (or clears the field).
   A mark (an empty rule with an action) may read the symbols before it as $0, $-1 ...
   Sections: tokens, expression precedences, the module frame with its directives, the
   program elements, declarations, procedures, statements and expressions. Each error
   production ends in `error`; the parse loop resumes at the end of the statement after
   it. A mark whose state holds nothing else runs before the token after it is read. */

%code top {
#include "compiler/core/containers.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "common/util/strings.h"
#include "compiler/front/grammar.h"
#include "compiler/front/parser.h"
#include "compiler/model/progvar.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"
}

%define api.value.type {TokenValue}
%define vd.tables {GrammarTables}
%define vd.parser {Parser}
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
    | %empty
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
    | %empty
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
    | OPT_TARGETDEVICE error { ReportUnknownDevice(); }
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

    | OPT_PERSISTENTSIZE expr end_of_statement { if ($2.expr) SetPersistentSize(Take($2.expr)); }

    | OPT_RAMSIZE expr end_of_statement { if ($2.expr) SetRamSize(Take($2.expr)); }
    | OPT_RAMSIZE error { GrammarError("expected constant expression following RamSize"); }
    | OPT_RAMSIZE expr error {
          GrammarError("expected end-of-line following constant expression");
      }
    | OPT_RAMSTART INTEGER end_of_statement { SetRamStart($2.integer); }
    | OPT_RAMSTART error { GrammarError("expected numeric value following RamStart"); }
    | OPT_RAMSTART INTEGER error { GrammarError("expected end-of-line following value"); }

    | OPT_HEAPSIZE expr end_of_statement { if ($2.expr) SetHeapSize(Take($2.expr), false); }
    | OPT_HEAPSIZE error { GrammarError("expected constant expression following HeapSize"); }
    | OPT_HEAPSIZE expr error {
          GrammarError("expected end-of-line following constant expression");
      }
    | OPT_HEAPLIMIT expr end_of_statement { if ($2.expr) SetHeapLimit(Take($2.expr)); }
    | OPT_HEAPLIMIT ON end_of_statement { SetHeapLimitValue(-1); }
    | OPT_HEAPLIMIT OFF end_of_statement { SetHeapLimitValue(0); }
    | OPT_HEAPLIMIT error { GrammarError("expected constant expression following HeapSize"); }
    | OPT_HEAPLIMIT expr error {
          GrammarError("expected end-of-line following constant expression");
      }
    | OPT_HEAPLIMIT ON error { GrammarError("expected end-of-line following On"); }
    | OPT_HEAPLIMIT OFF error { GrammarError("expected end-of-line following Off"); }
    | OPT_HEAPRESERVE expr end_of_statement { if ($2.expr) SetHeapSize(Take($2.expr), true); }
    | OPT_HEAPRESERVE error {
          GrammarError("expected constant expression following HeapReserve");
      }
    | OPT_HEAPRESERVE expr error {
          GrammarError("expected end-of-line following constant expression");
      }
    | OPT_MAINTASKSTACKSIZE expr end_of_statement {
          if ($2.expr) SetMainTaskStackSize(Take($2.expr));
      }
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

    | OPT_EMITUSERPERSISTENT expr end_of_statement {
          if ($2.expr) SetUserPersistentInit(Take($2.expr));
      }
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

    | OPT_RXQUEUESIZE expr end_of_statement { if ($2.expr) SetQueueSize(Take($2.expr), false); }
    | OPT_RXQUEUESIZE error {
          GrammarError("expected constant expression following RxQueueSize");
      }
    | OPT_RXQUEUESIZE expr error {
          GrammarError("expected end-of-line following constant expression");
      }
    | OPT_TXQUEUESIZE expr end_of_statement { if ($2.expr) SetQueueSize(Take($2.expr), true); }
    | OPT_TXQUEUESIZE error {
          GrammarError("expected constant expression following TxQueueSize");
      }
    | OPT_TXQUEUESIZE expr error {
          GrammarError("expected end-of-line following constant expression");
      }

    | OPT_CONSOLESPEED expr end_of_statement { if ($2.expr) SetConsoleSpeed(Take($2.expr)); }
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
    | OPT_COMCHANNELS expr end_of_statement { if ($2.expr) SetComChannels(Take($2.expr)); }
    | OPT_COMCHANNELS error {
          GrammarError("expected constant expression following ComChannels");
      }
    | OPT_COMCHANNELS expr error {
          GrammarError("expected end-of-line following constant expression");
      }

    | OPT_ATNCHAR expr end_of_statement { if ($2.expr) SetAtnChar(Take($2.expr)); }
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
    | OPT_EXTRAMCONFIG expr end_of_statement { if ($2.expr) SetExtRamConfig(Take($2.expr)); }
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
    | OPT_ORIGSTRTBLFMT end_of_statement { SetOrigStringTableFormat(); }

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
    | %empty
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
    | %empty { $$.integer = 0; }
    ;

opt_on_off_default
    : on_off_default
    | %empty { $$.integer = 0; }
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
    | IDENT '(' IDENT ':' name_list ')' end_of_statement {
          PragmaCallTargetsByWord($1.text, Take($3.text), static_cast<StringList*>(Take($5.list)),
                                 true);
      }
    | IDENT '(' IDENT ')' end_of_statement {
          PragmaCallTargetsByWord($1.text, Take($3.text), nullptr, false);
      }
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
    : IDENT ':' on_off_default { WarningById(Take($1.text), $3.integer); }
    | INTEGER ':' on_off_default { WarningByNumber($1.integer, $3.integer); }
    | PRAGMA_PUSH { WarningPush(); }
    | PRAGMA_POP { WarningPop(); }
    | IDENT error { GrammarError("expected ';' following warning id"); }
    | IDENT ':' error { GrammarError("expected 'On', 'Off' or 'Default' following ':'"); }
    | INTEGER error { GrammarError("expected ';' following warning number"); }
    | INTEGER ':' error { GrammarError("expected 'On', 'Off' or 'Default' following ':'"); }
    ;

/* ---- Program elements ---- */

/* Left recursive, so that a module of any number of elements keeps a shallow stack. */
element_list
    : element_list element
    | %empty
    ;

/* The attribute words of the line hold for the element that follows. */
attributes_mark
    : %empty { SetElementAttributes($0.integer); }
    ;

element
    : ATTRIBUTES attributes_mark attributed_element
    | position_mark dim_statement
    | position_mark program_element
    | HASH_INCLUDE STRING end_of_statement { IncludeFile(Take($2.text), nullptr); }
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
    | EOF_MARK { ReportMissingEndOfModule(); }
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

/* ---- Declarations ---- */

attributed_element
    : program_element
    | var_decl_line
    ;

program_element
    : const_statement
    | enum_def
    | declare_statement
    | subroutine_def
    | function_def
    | isr_def
    | structure_def
    | union_def
    | type_def
    | c_block
    | class_begin
    | class_end
    | namespace_begin
    | namespace_end
    | section_label
    ;

section_label
    : SECTION end_of_statement { SetClassDefaultAccess($1.integer); }
    | SECTION error { GrammarError("expected end-of-line following section specifier"); }
    ;

var_decl_line
    : var_decl_list end_of_statement
    ;

var_decl_mark
    : %empty { MarkPosition(); }
    ;

var_decl_list
    : var_decl_list ',' var_decl_mark var_decl
    | var_decl
    | var_decl_list ',' error { GrammarError("expected variable definition following comma"); }
    ;

var_name_mark
    : %empty { BeginVariable(); }
    ;

var_decl
    : storage_words IDENT var_name_mark opt_dims type_clause initializer var_suffix {
          DeclareVarDecl(Take($2.text), $1.flags, $5, $6, $7);
      }
    ;

storage_words
    : storage_words storage_word { $$.flags = $1.flags | $2.flags; }
    | %empty { $$.flags = 0; }
    ;

storage_word
    : VOLATILE { $$.flags = DeclVolatile; }
    | BYTEALIGN { $$.flags = DeclOwnStorage; }
    | STATIC { $$.flags = DeclStatic; }
    ;

/* The tokenizer's STRING_STAR holds the '*' of "String *".
   The type of a declaration: integer the type token (TokIdent for a type given by name),
   text the type name, expr a string length, flags attribute bits, text2 an initializer
   file of Program Memory data. */
type_clause
    : AS builtin_type { SetTypeClause($$, $2.integer, 0); }
    | AS builtin_type REFERENCE { SetTypeClause($$, $2.integer, DeclReference); }
    | AS builtin_type BYREF { SetTypeClause($$, $2.integer, DeclReference); }
    | AS memory_word builtin_type { SetTypeClause($$, $3.integer, $2.flags); }
    | AS persistent_type { TakeTypeClause($$, $2, DeclPersistent); }
    | AS data_table_type data_source { SetDataClause($$, $2, $3, 0); }
    | AS IDENT { SetNamedTypeClause($$, Take($2.text), 0); }
    | AS IDENT REFERENCE { SetNamedTypeClause($$, Take($2.text), DeclReference); }
    | AS IDENT BYREF { SetNamedTypeClause($$, Take($2.text), DeclReference); }
    | AS memory_word IDENT { SetNamedTypeClause($$, Take($3.text), $2.flags); }
    | AS IDENT member_chain {
          SetNamedTypeClause($$, QualifiedTypeName(Take($2.text), Take($3.expr)), 0);
      }
    | AS memory_word IDENT member_chain {
          SetNamedTypeClause($$, QualifiedTypeName(Take($3.text), Take($4.expr)), $2.flags);
      }
    | AS BOUNDEDSTRING SIZE_SUFFIX INTEGER {
          SetTypeClause($$, TokBoundedString, 0);
          $$.expr = MakeConstant(TokInteger, $4);
      }
    | AS BOUNDEDSTRING '(' expr ')' {
          SetTypeClause($$, TokBoundedString, 0);
          $$.expr = Take($4.expr);
      }
    | AS memory_word BOUNDEDSTRING SIZE_SUFFIX INTEGER {
          SetTypeClause($$, TokBoundedString, $2.flags);
          $$.expr = MakeConstant(TokInteger, $5);
      }
    | AS memory_word BOUNDEDSTRING '(' expr ')' {
          SetTypeClause($$, TokBoundedString, $2.flags);
          $$.expr = Take($5.expr);
      }
    | AS STRING_STAR INTEGER {
          SetTypeClause($$, TokStringStar, 0);
          $$.expr = MakeConstant(TokInteger, $3);
      }
    | AS STRING_STAR IDENT {
          SetTypeClause($$, TokStringStar, 0);
          $$.expr = MakeTerm(Take($3.text), 0, nullptr, nullptr);
      }
    | AS NEW unsigned_type { SetTypeClause($$, $3.integer, DeclNew); }
    | AS NEW BOUNDEDSTRING SIZE_SUFFIX INTEGER {
          SetTypeClause($$, TokBoundedString, DeclNew);
          $$.expr = MakeConstant(TokInteger, $5);
      }
    | AS NEW BOUNDEDSTRING '(' expr ')' {
          SetTypeClause($$, TokBoundedString, DeclNew);
          $$.expr = Take($5.expr);
      }
    | AS NEW data_table_type data_source { SetDataClause($$, $3, $4, DeclNew); }
    | AS NEW persistent_type { TakeTypeClause($$, $3, DeclPersistent | DeclNew); }
    | error { GrammarError("expected keyword 'As'"); }
    | AS PERSISTENT error { GrammarError("expected data type following keyword Persistent"); }
    | AS PROGMEM error { GrammarError("expected data type following keyword Program"); }
    | AS builtin_type error { ExpectedFollowingType("comma or end-of-line", $2.integer, 0); }
    | AS builtin_type REFERENCE error {
          GrammarError("expected comma or end-of-line following Reference");
      }
    | AS builtin_type BYREF error { GrammarError("expected comma or end-of-line following ByRef"); }
    | AS memory_word builtin_type error {
          ExpectedFollowingType("comma or end-of-line", $3.integer, 0);
      }
    | AS persistent_type error {
          ExpectedFollowingType("comma or end-of-line", $2.integer, DeclPersistent);
      }
    | AS data_table_type error {
          ExpectedFollowingType("comma or end-of-line", $2.integer, $2.flags);
      }
    | AS IDENT error { GrammarError("expected comma or end-of-line following type name"); }
    | AS IDENT REFERENCE error {
          GrammarError("expected comma or end-of-line following Reference");
      }
    | AS IDENT BYREF error { GrammarError("expected comma or end-of-line following ByRef"); }
    | AS IDENT member_chain error {
          GrammarError("expected comma or end-of-line following type name");
      }
    | AS memory_word IDENT error {
          GrammarError("expected comma or end-of-line following type name");
      }
    | AS memory_word IDENT member_chain error {
          GrammarError("expected comma or end-of-line following type name");
      }
    | AS BOUNDEDSTRING error { GrammarError("expected (<length>) following BoundedString"); }
    | AS BOUNDEDSTRING '(' error { GrammarError("expected <length> following BoundedString("); }
    | AS BOUNDEDSTRING '(' expr error { GrammarError("missing closing quote"); }
    | AS memory_word BOUNDEDSTRING error {
          GrammarError("expected (<length>) following BoundedString");
      }
    | AS memory_word BOUNDEDSTRING '(' error {
          GrammarError("expected <length> following BoundedString(");
      }
    | AS memory_word BOUNDEDSTRING '(' expr error { GrammarError("missing closing quote"); }
    | AS STRING_STAR error { GrammarError("expected string length following String *"); }
    | AS NEW error { GrammarError("expected object type following keyword 'New'"); }
    | AS NEW data_table_type error {
          GrammarError("expected end-of-line following Program Memory object name");
      }
    | AS NEW BOUNDEDSTRING error { GrammarError("expected (<length>) following BoundedString"); }
    | AS NEW BOUNDEDSTRING '(' error {
          GrammarError("expected <length> following BoundedString(");
      }
    | AS NEW BOUNDEDSTRING '(' expr error { GrammarError("missing closing quote"); }
    ;

memory_word
    : PERSISTENT { $$.flags = DeclPersistent; }
    | PROGMEM { $$.flags = DeclProgMem; }
    ;

init_expr_mark
    : %empty { MarkPosition(); }
    ;

/* integer: 0 none, 1 one value (expr), 2 a braced list (list). */
initializer
    : assign_op init_expr_mark expr {
          $$.integer = 1;
          $$.expr = Take($3.expr);
      }
    | assign_op init_list_mark '{' init_value_list '}' {
          $$.integer = 2;
          $$.list = Take($4.list);
      }
    | %empty { $$.integer = 0; }
    | assign_op error { GrammarError("expected value expression following '='"); }
    ;

init_list_mark
    : %empty { MarkPosition(); }
    ;

/* integer: what follows the declaration (VarSuffix); expr its expression, flags its
   attribute bits. */
var_suffix
    : ALIAS alias_target {
          $$.integer = SuffixAlias;
          $$.expr = Take($2.expr);
      }
    | BASED expr {
          $$.integer = SuffixBased;
          $$.expr = Take($2.expr);
      }
    | CONST BASED expr {
          $$.integer = SuffixBased;
          $$.flags = DeclConstant;
          $$.expr = Take($3.expr);
      }
    | attribute_clause {
          $$.integer = SuffixAttributes;
          $$.flags = $1.flags;
      }
    | %empty { $$.integer = SuffixNone; }
    | ALIAS error { GrammarError("expected variable reference following keyword Alias"); }
    | BASED error { GrammarError("expected base expression following keyword Based"); }
    | CONST error { GrammarError("expected Based following keyword Const"); }
    | CONST BASED error { GrammarError("expected base expression following keyword Based"); }
    ;

init_value_list
    : init_value_list ',' init_value { $$.list = AppendToList($1.list, Take($3.expr)); }
    | init_value { $$.list = NewList(Take($1.expr)); }
    | init_value_list ',' error { GrammarError("expected expression following ','"); }
    | init_value_list ',' init_value error {
          GrammarError("expected comma or '}' following expression");
      }
    ;

init_value
    : expr
    ;

alias_target
    : IDENT '(' expr_list ')' opt_qualifiers {
          $$.expr = MakeTerm(Take($1.text), 1, Take($3.exprs), Take($5.expr));
      }
    | IDENT opt_qualifiers { $$.expr = MakeTerm(Take($1.text), 0, nullptr, Take($2.expr)); }
    | IDENT '(' error { GrammarError("expected expression list, identifier \"%s\"", $1.text); }
    | IDENT '(' expr_list error {
          GrammarError("missing comma, operator or right parenthesis, identifier \"%s\"",
                       $1.text);
      }
    ;

opt_dims
    : dims
    | %empty
    ;

/* The bounds go to the parser's dimension table. */
dims
    : '(' dim_list ')' { DimensionsGiven(); }
    | '(' ')' {
          StartDimensions();
          DimensionsGiven();
      }
    | '(' error { GrammarError("expected variable dimension expression"); }
    | '(' dim_list error { GrammarError("expected comma, 'To' or ')'"); }
    ;

dim_list
    : dim_list ',' dim_spec { AddDimension(); }
    | dim_spec {
          StartDimensions();
          AddDimension();
      }
    | dim_list ',' error {
          GrammarError("expected variable dimension expression following ','");
      }
    ;

dim_mark
    : %empty { SetBoundValue(pendingLow, 0, Take($0.expr)); }
    ;

dim_spec
    : expr dim_mark dim_upper
    ;

dim_upper
    : TO expr { SetBoundValue(pendingHigh, 0, Take($2.expr)); }
    | %empty {
          pendingHigh = pendingLow;
          pendingLow = BoundCell();
          SetBoundValue(pendingLow, GetArrayBase(), nullptr);
      }
    | TO error { GrammarError("expected dimension expression following keyword 'To'"); }
    ;

/* The element type of each Program Memory table and vector word; flags mark the data
   kind. */
data_table_type
    : BYTEVECTORDATA { SetDataTable($$, DtypeByte, ProgAttrVector); }
    | BYTEVECTORDATARW { SetDataTable($$, DtypeByte, ProgAttrVector | ProgAttrWritable); }
    | INTEGERVECTORDATA { SetDataTable($$, DtypeInt, ProgAttrVector); }
    | INTEGERVECTORDATARW { SetDataTable($$, DtypeInt, ProgAttrVector | ProgAttrWritable); }
    | LONGVECTORDATA { SetDataTable($$, DtypeLong, ProgAttrVector); }
    | LONGVECTORDATARW { SetDataTable($$, DtypeLong, ProgAttrVector | ProgAttrWritable); }
    | SINGLEVECTORDATA { SetDataTable($$, DtypeSng, ProgAttrVector); }
    | SINGLEVECTORDATARW { SetDataTable($$, DtypeSng, ProgAttrVector | ProgAttrWritable); }
    | STRINGVECTORDATA { SetDataTable($$, DtypeStr, ProgAttrVector); }
    | BYTETABLEDATA { SetDataTable($$, DtypeByte, ProgAttrTable); }
    | BYTETABLEDATARW { SetDataTable($$, DtypeByte, ProgAttrTable | ProgAttrWritable); }
    | INTEGERTABLEDATA { SetDataTable($$, DtypeInt, ProgAttrTable); }
    | INTEGERTABLEDATARW { SetDataTable($$, DtypeInt, ProgAttrTable | ProgAttrWritable); }
    | LONGTABLEDATA { SetDataTable($$, DtypeLong, ProgAttrTable); }
    | LONGTABLEDATARW { SetDataTable($$, DtypeLong, ProgAttrTable | ProgAttrWritable); }
    | SINGLETABLEDATA { SetDataTable($$, DtypeSng, ProgAttrTable); }
    | SINGLETABLEDATARW { SetDataTable($$, DtypeSng, ProgAttrTable | ProgAttrWritable); }
    | STRINGTABLEDATA { SetDataTable($$, DtypeStr, ProgAttrTable); }
    ;

/* text: the initializer file, or the source path for embedded data. */
data_source
    : '(' STRING ')' { $$.text = Take($2.text); }
    | BRACE_OPEN data_source_mark BRACE_CLOSE { SetEmbeddedSource($$); }
    | %empty
    | '(' error { GrammarError("expected quoted filename following '('"); }
    | '(' STRING error { GrammarError("expected ')' following filename"); }
    | '(' BAD_STRING error { GrammarError("missing closing quote"); }
    | BRACE_OPEN error { GrammarError("missing \"})\" on embedded data"); }
    ;

data_source_mark
    : %empty
    ;

/* integer: the type token, text a structure name, expr a string length. */
persistent_type
    : PERSISTENTBOOLEAN { $$.integer = TokBoolean; }
    | PERSISTENTBYTE { $$.integer = TokByte; }
    | PERSISTENTINTEGER { $$.integer = TokIntegerWord; }
    | PERSISTENTLONG { $$.integer = TokLong; }
    | PERSISTENTSINGLE { $$.integer = TokSingle; }
    | PERSISTENTSTRING SIZE_SUFFIX INTEGER {
          $$.integer = TokBoundedString;
          $$.expr = MakeConstant(TokInteger, $3);
      }
    | PERSISTENTSTRING '(' expr ')' {
          $$.integer = TokBoundedString;
          $$.expr = Take($3.expr);
      }
    | PERSISTENTSTRUCTURE IDENT {
          $$.integer = TokIdent;
          $$.text = Take($2.text);
      }
    | PERSISTENTTYPE IDENT {
          $$.integer = TokIdent;
          $$.text = Take($2.text);
      }
    | PERSISTENTSTRING error { GrammarError("expected (<length>) following PersistentString"); }
    | PERSISTENTSTRING '(' error {
          GrammarError("expected <length> following PersistentString(");
      }
    | PERSISTENTSTRING '(' expr error { GrammarError("missing closing quote"); }
    | PERSISTENTSTRUCTURE error {
          GrammarError("expected structure name following PersistentStructure");
      }
    | PERSISTENTTYPE error { GrammarError("expected structure name following PersistentType"); }
    ;

unsigned_type
    : UNSIGNEDINTEGER
    | UNSIGNEDLONG
    ;

/* flags: the attribute bits; quoted texts go to the declaration's attribute texts. */
attribute_clause
    : ATTRIBUTE '(' attribute_list ')' { $$.flags = $3.flags; }
    | ATTRIBUTE error { GrammarError("expected left parenthesis following keyword Attribute"); }
    | ATTRIBUTE '(' error { GrammarError("expected attribute list following keyword Attribute("); }
    ;

attribute_list
    : attribute_list ',' attribute_word { $$.flags = $1.flags | $3.flags; }
    | attribute_word
    | attribute_list error {
          GrammarError("expected comma or right parenthesis following attribute");
      }
    | attribute_list ',' error { GrammarError("expected attribute name following comma"); }
    ;

attribute_word
    : VOLATILE { $$.flags = DeclVolatile; }
    | BYTEALIGN { $$.flags = DeclOwnStorage; }
    | STATIC { $$.flags = DeclStatic; }
    | IDENT { $$.flags = VariableAttributeBit($1.text); }
    | STRING {
          $$.flags = 0;
          AddVarAttrText(Take($1.text));
      }
    ;

class_attributes
    : ATTRIBUTE '(' class_attribute_list ')' { $$.flags = $3.flags; }
    | ATTRIBUTE error { GrammarError("expected left parenthesis following keyword Attribute"); }
    | ATTRIBUTE '(' error { GrammarError("expected attribute list following keyword Attribute("); }
    ;

class_attribute_list
    : class_attribute_list ',' attribute_word { $$.flags = $1.flags | $3.flags; }
    | class_attribute_word
    | class_attribute_list error {
          GrammarError("expected comma or right parenthesis following attribute");
      }
    | class_attribute_list ',' error { GrammarError("expected attribute name following comma"); }
    ;

class_attribute_word
    : IDENT { $$.flags = ClassAttributeBit($1.text); }
    ;

/* Access words inside a procedure: reported, and the declaration still made. */
access_element
    : PUBLIC position_mark var_decl_list end_of_statement {
          Error(MsgError, "keyword 'Public' is invalid within a subroutine or function, use Dim "
                          "instead");
      }
    | PRIVATE position_mark var_decl_list end_of_statement {
          Error(MsgError, "keyword 'Private' is invalid within a subroutine or function, use Dim "
                          "instead");
      }
    | PROTECTED position_mark var_decl_list end_of_statement {
          Error(MsgError, "keyword 'Protected' is invalid within a subroutine or function, use "
                          "Dim instead");
      }
    | ABSTRACT position_mark var_decl_list end_of_statement {
          Error(MsgError, "keyword 'Abstract' is invalid within a subroutine or function, use "
                          "Dim instead");
      }
    | access_prefix enum_def
    | access_prefix structure_def
    | access_prefix union_def
    | access_prefix type_def
    | CLASS error { GrammarError("a class cannot be defined within a subroutine or function"); }
    | END_CLASS error {
          GrammarError("a class cannot be defined within a subroutine or function");
      }
    | NAMESPACE error {
          GrammarError("a namespace cannot be defined within a subroutine or function");
      }
    | END_NAMESPACE error {
          GrammarError("a namespace cannot be defined within a subroutine or function");
      }
    | access_prefix error { errorReported = true; }
    ;

access_prefix
    : PUBLIC position_mark {
          Error(MsgError, "keyword 'Public' is invalid within a subroutine or function");
      }
    | PRIVATE position_mark {
          Error(MsgError, "keyword 'Private' is invalid within a subroutine or function");
      }
    | PROTECTED position_mark {
          Error(MsgError, "keyword 'Protected' is invalid within a subroutine or function");
      }
    | ABSTRACT position_mark {
          Error(MsgError, "keyword 'Abstract' is invalid within a subroutine or function");
      }
    ;

dim_statement
    : DIM position_mark var_decl_list end_of_statement
    | DIM error { GrammarError("expected variable name following 'Dim'"); }
    ;

static_mark
    : %empty { SetElementAttributes(DeclStatic); }
    ;

static_statement
    : STATIC static_mark var_decl_list end_of_statement
    | STATIC error { GrammarError("expected variable name following 'Static'"); }
    ;

const_statement
    : CONST const_list end_of_statement
    | CONST error { GrammarError("expected an identifier following 'Const'"); }
    ;

const_list
    : const_list ',' const_def
    | const_def
    | const_list error { GrammarError("missing comma in constant declaration list"); }
    | const_list ',' error { GrammarError("expected constant declaration following ','"); }
    ;

const_def
    : IDENT AS builtin_type assign_op expr {
          DeclareConstant(Take($1.text), $3.integer, Take($5.expr), ElementAttributes());
      }
    | IDENT AS IDENT assign_op expr {
          DeclareEnumConstant(Take($1.text), Take($3.text), Take($5.expr), ElementAttributes());
      }
    | IDENT error { GrammarError("expected 'As' following identifier"); }
    | IDENT AS error {
          GrammarError("expected data type following 'As'");
          SkipRestOfLine();
      }
    | IDENT AS builtin_type error { GrammarError("expected equal sign following data type"); }
    | IDENT AS builtin_type assign_op error { GrammarError("expected expression following '='"); }
    | IDENT AS IDENT error { GrammarError("expected equal sign following data type"); }
    | IDENT AS IDENT assign_op error { GrammarError("expected expression following '='"); }
    ;

enum_mark
    : %empty { BeginEnumMembers(Take($-1.text), ElementAttributes()); }
    ;

enum_def
    : ENUM IDENT end_of_statement enum_mark enum_body { EndEnum(); }
    | ENUM error { GrammarError("expected identifier following 'Enum'"); }
    | ENUM IDENT error { GrammarError("expected end-of-line following identifier"); }
    ;

enum_body
    : enum_members END_ENUM end_of_statement
    | enum_members END error { GrammarError("expected 'End Enum'"); }
    | enum_members END_ENUM error { GrammarError("expected end-of-line following 'End Enum'"); }
    ;

enum_members
    : enum_members enum_member
    | %empty
    ;

enum_member
    : IDENT assign_op expr end_of_statement { AddEnumMember(Take($1.text), Take($3.expr)); }
    | IDENT end_of_statement { AddEnumMember(Take($1.text), nullptr); }
    | message_directive
    | error { GrammarErrorUnlessAtEnd("expected Enum identifier or 'End Enum'"); }
    | IDENT error { GrammarError("expected '=' or end-of-line following Enum member name"); }
    | IDENT assign_op error { GrammarError("expected expression following '='"); }
    ;

structure_mark
    : %empty { BeginStructureMembers(Take($-1.text), ElementAttributes(), true); }
    ;

structure_def
    : STRUCTURE IDENT end_of_statement structure_mark structure_body { EndStructure(); }
    | STRUCTURE error { GrammarError("expected identifier following 'Structure'"); }
    | STRUCTURE IDENT error { GrammarError("expected end-of-line following identifier"); }
    ;

structure_body
    : member_list END_STRUCTURE end_of_statement
    | member_list END error { GrammarError("expected 'End Structure'"); }
    | member_list END_STRUCTURE error {
          GrammarError("expected end-of-line following 'End Structure'");
      }
    | member_list error {
          GrammarErrorUnlessAtEnd("expected structure member or 'End Structure'");
      }
    ;

member_list
    : member_list member_item
    | %empty
    ;

member_item
    : member_access var_decl end_of_statement
    | message_directive
    ;

member_access
    : access_word { SetElementAttributes($1.integer); }
    | DIM { SetElementAttributes(0); }
    ;

access_word
    : PUBLIC { $$.integer = 1; }
    | PRIVATE { $$.integer = 4; }
    ;

union_mark
    : %empty { BeginUnionMembers(Take($-1.text), ElementAttributes()); }
    ;

union_def
    : UNION IDENT end_of_statement union_mark union_body { EndUnion(); }
    | UNION error { GrammarError("expected identifier following 'Union'"); }
    | UNION IDENT error { GrammarError("expected end-of-line following identifier"); }
    ;

union_body
    : member_list END_UNION end_of_statement
    | member_list END error { GrammarError("expected 'End Union'"); }
    | member_list END_UNION error { GrammarError("expected end-of-line following 'End Union'"); }
    | member_list error { GrammarErrorUnlessAtEnd("expected union member or 'End Union'"); }
    ;

type_mark
    : %empty { BeginStructureMembers(Take($-1.text), ElementAttributes(), true); }
    ;

type_def
    : TYPE IDENT end_of_statement type_mark type_body { EndStructure(); }
    | TYPE error { GrammarError("expected identifier following 'Type'"); }
    | TYPE IDENT error { GrammarError("expected end-of-line following identifier"); }
    ;

type_body
    : type_member_list END_TYPE end_of_statement
    | type_member_list END error { GrammarError("expected 'End Type'"); }
    | type_member_list END_TYPE error { GrammarError("expected end-of-line following 'End Type'"); }
    | type_member_list error { GrammarErrorUnlessAtEnd("expected type member or 'End Type'"); }
    ;

type_member_list
    : type_member_list type_member_item
    | %empty
    ;

type_member_mark
    : %empty { SetElementAttributes(0); }
    ;

type_member_item
    : type_member_mark var_decl end_of_statement
    | message_directive
    ;

builtin_type
    : BIT
    | NIBBLE
    | BOOLEAN
    | BYTE
    | INTEGER_KW
    | UNSIGNEDINTEGER
    | LONG
    | UNSIGNEDLONG
    | SINGLE
    | DOUBLE
    | STRING_KW
    ;

/* As type_clause, for Declare. */
declared_type
    : builtin_type { SetTypeClause($$, $1.integer, 0); }
    | BOUNDEDSTRING '(' expr ')' {
          SetTypeClause($$, TokBoundedString, 0);
          $$.expr = Take($3.expr);
      }
    | IDENT { SetNamedTypeClause($$, Take($1.text), 0); }
    | IDENT member_chain {
          SetNamedTypeClause($$, QualifiedTypeName(Take($1.text), Take($2.expr)), 0);
      }
    ;

namespace_begin
    : NAMESPACE IDENT EOL { BeginNamespace(Take($2.text), ElementAttributes()); }
    | NAMESPACE error { GrammarError("expected 'identifier' following 'Namespace'"); }
    | NAMESPACE IDENT error { GrammarError("expected end-of-line following 'identifier'"); }
    ;

namespace_end
    : END_NAMESPACE EOL { EndNamespace(); }
    | END_NAMESPACE error { GrammarError("expected end-of-line following 'End Namespace'"); }
    ;

class_begin
    : CLASS IDENT class_attributes EXTENDS IDENT INCLUDES name_list EOL {
          BeginClass(Take($2.text), ElementAttributes() | $3.flags, Take($5.text),
                     static_cast<StringList*>(Take($7.list)));
      }
    | CLASS IDENT class_attributes EXTENDS IDENT EOL {
          BeginClass(Take($2.text), ElementAttributes() | $3.flags, Take($5.text), nullptr);
      }
    | CLASS IDENT class_attributes INCLUDES name_list EOL {
          BeginClass(Take($2.text), ElementAttributes() | $3.flags, nullptr,
                     static_cast<StringList*>(Take($5.list)));
      }
    | CLASS IDENT class_attributes EOL {
          BeginClass(Take($2.text), ElementAttributes() | $3.flags, nullptr, nullptr);
      }
    | CLASS IDENT EXTENDS IDENT INCLUDES name_list EOL {
          BeginClass(Take($2.text), ElementAttributes(), Take($4.text),
                     static_cast<StringList*>(Take($6.list)));
      }
    | CLASS IDENT EXTENDS IDENT EOL {
          BeginClass(Take($2.text), ElementAttributes(), Take($4.text), nullptr);
      }
    | CLASS IDENT INCLUDES name_list EOL {
          BeginClass(Take($2.text), ElementAttributes(), nullptr,
                     static_cast<StringList*>(Take($4.list)));
      }
    | CLASS IDENT EOL { BeginClass(Take($2.text), ElementAttributes(), nullptr, nullptr); }
    | CLASS error { GrammarError("expected identifier following 'Class'"); }
    | CLASS IDENT error {
          GrammarError("expected end-of-line, attribute list, Extends or Includes following "
                       "identifier");
      }
    | CLASS IDENT EXTENDS error { GrammarError("expected base class name following Extends"); }
    | CLASS IDENT EXTENDS IDENT error {
          GrammarError("unexpected extra characters following base class name");
      }
    | CLASS IDENT EXTENDS IDENT INCLUDES error {
          GrammarError("expected mixin class name list following Includes");
      }
    | CLASS IDENT INCLUDES error {
          GrammarError("expected mixin class name list following Includes");
      }
    ;

class_end
    : END_CLASS EOL { EndClass(); }
    | END_CLASS error { GrammarError("expected end-of-line following 'End Class'"); }
    ;

/* ---- Procedures ---- */

/* The heads' marks open the procedure context: $-1 is the procedure's name. */
subroutine_mark
    : %empty { BeginProcedureHead(Take($-1.text), TokSub, 0); }
    ;

subroutine_def
    : SUB IDENT '(' subroutine_mark subroutine_params subroutine_body { EndProcedureDef(); }
    | SUB error { GrammarError("expected identifier following 'Sub'"); }
    | SUB IDENT error {
          procedureKeyword = TokSub;
          ReportParameterListError(false);
      }
    ;

subroutine_params
    : opt_param_list ')' end_of_statement { BeginProcedureBody(); }
    | opt_param_list ')' proc_attributes end_of_statement { BeginProcedureBody(); }
    | opt_param_list error {
          if (!errorReported)
              GrammarError("missing comma or right parenthesis on formal parameter list");
      }
    | opt_param_list ')' error {
          GrammarError("unexpected extra characters following formal parameter list");
      }
    ;

subroutine_body
    : statement_list END_SUB end_of_statement
    | statement_list error { GrammarErrorUnlessAtEnd("expected statement or 'End Sub'"); }
    | statement_list END_SUB error { GrammarError("expected end-of-line following 'End Sub'"); }
    ;

opt_param_list
    : param_list
    | %empty
    | ',' error { ReportParameterListError(true); }
    ;

param_list
    : param
    | param_list ',' param
    | param_list ',' error { ReportParameterListError(true); }
    ;

param
    : pass_mode IDENT param_type param_default {
          AddParameterOf($1.integer, Take($2.text), false, $3, Take($4.expr));
      }
    | pass_mode IDENT '(' ')' param_type param_default {
          AddParameterOf($1.integer, Take($2.text), true, $5, Take($6.expr));
      }
    | pass_mode IDENT error {
          GrammarError("parameter %u, expected '()' or 'As' following parameter name",
                       ParameterCount() + 1);
      }
    | pass_mode IDENT error param_type param_default {
          GrammarError("parameter %u, expected '()' or 'As' following parameter name",
                       ParameterCount() + 1);
      }
    | pass_mode IDENT '(' error {
          GrammarError("parameter %u, expected '()' following parameter name",
                       ParameterCount() + 1);
      }
    | pass_mode IDENT '(' ')' error {
          GrammarError("parameter %u, expected '()' following parameter name",
                       ParameterCount() + 1);
      }
    | pass_mode IDENT '(' error param_type param_default {
          GrammarError("parameter %u, expected '()' following parameter name",
                       ParameterCount() + 1);
      }
    ;

pass_mode
    : BYVAL { lastPassWord = TokByVal; $$.integer = TokByVal; }
    | BYREF { lastPassWord = TokByRef; $$.integer = TokByRef; }
    | %empty { $$.integer = 0; }
    ;

/* As type_clause: integer the type token, text a type name. */
param_type
    : AS builtin_type { SetTypeClause($$, $2.integer, 0); }
    | AS builtin_type REFERENCE {
          SetTypeClause($$, $2.integer, 0);
          Error(MsgError, "parameter %u, 'Reference' attribute not allowed", ParameterCount() + 1);
      }
    | AS IDENT { SetNamedTypeClause($$, Take($2.text), 0); }
    | AS IDENT REFERENCE {
          SetNamedTypeClause($$, Take($2.text), 0);
          Error(MsgError, "parameter %u, 'Reference' attribute not allowed", ParameterCount() + 1);
      }
    | AS error {
          GrammarError("parameter %u, expected data type following 'As'", ParameterCount() + 1);
      }
    ;

param_default
    : assign_op expr { $$.expr = Take($2.expr); }
    | %empty
    | assign_op error { GrammarError("expected constant expression following '='"); }
    ;

/* Each form adds to the attributes of the procedure being declared. */
proc_attributes
    : ATTRIBUTE '(' proc_attribute_list ')' { AddProcedureAttributes($3.flags); }
    | BASED expr { SetProcedureBase(Take($2.expr)); }
    | ALIAS IDENT { SetProcedureAlias(Take($2.text)); }
    | ALIAS STRING { SetProcedureAlias(Take($2.text)); }
    | INIT_COLON '(' expr_list ')' { SetConstructorList(nullptr, Take($3.exprs)); }
    | INIT_COLON '(' ')' { SetConstructorList(nullptr, nullptr); }
    | INIT_COLON IDENT '(' expr_list ')' { SetConstructorList(Take($2.text), Take($4.exprs)); }
    | INIT_COLON IDENT '(' ')' { SetConstructorList(Take($2.text), nullptr); }
    | CONST { AddProcedureAttributes(ProcConstMethod); }
    | ATTRIBUTE error { GrammarError("expected left parenthesis following keyword Attribute"); }
    | ATTRIBUTE '(' error { GrammarError("expected attribute list following keyword Attribute("); }
    | ATTRIBUTE '(' proc_attribute_list error { AttributeListError(); }
    | ALIAS error { GrammarError("expected identifier or string following 'Alias'"); }
    | BASED error { GrammarError("expected expression following 'Based'"); }
    | INIT_COLON error { GrammarError("expected constructor invocation following ':'"); }
    | INIT_COLON '(' error {
          GrammarError("expected constructor parameter list following ': ('");
      }
    | INIT_COLON '(' expr_list error {
          GrammarError("expected ')' following constructor parameter list");
      }
    | INIT_COLON IDENT error {
          GrammarError("expected constructor parameter list following identifier");
      }
    | INIT_COLON IDENT '(' error {
          GrammarError("expected constructor parameter list following '('");
      }
    | INIT_COLON IDENT '(' expr_list error {
          GrammarError("expected ')' following constructor parameter list");
      }
    ;

proc_attribute_list
    : proc_attribute_list ',' proc_attribute_word { $$.flags = $1.flags | $3.flags; }
    | proc_attribute_word
    | proc_attribute_list error {
          GrammarError("expected comma or right parenthesis following attribute");
      }
    | proc_attribute_list ',' error { GrammarError("expected attribute name following comma"); }
    ;

proc_attribute_word
    : IDENT { $$.flags = ProcedureAttributeBit($1.text); }
    | ISR { $$.flags = IsrAttributeBit(); }
    | STRING {
          $$.flags = 0;
          AddProcAttrText(Take($1.text));
      }
    ;

function_mark
    : %empty { BeginProcedureHead(Take($-1.text), TokFunction, 0); }
    ;

function_def
    : FUNCTION IDENT '(' function_mark function_params function_body { EndProcedureDef(); }
    | FUNCTION error { GrammarError("expected identifier following 'Function'"); }
    | FUNCTION IDENT error {
          procedureKeyword = TokFunction;
          ReportParameterListError(false);
      }
    ;

function_params
    : opt_param_list ')' return_type end_of_statement { BeginProcedureBody(); }
    | opt_param_list ')' return_type BYREF end_of_statement {
          AddProcedureAttributes(ProcRefResult);
          BeginProcedureBody();
      }
    | opt_param_list ')' return_type proc_attributes end_of_statement { BeginProcedureBody(); }
    | opt_param_list ')' return_type BYREF proc_attributes end_of_statement {
          AddProcedureAttributes(ProcRefResult);
          BeginProcedureBody();
      }
    | opt_param_list ')' CONST return_type end_of_statement {
          AddProcedureAttributes(ProcConstMethod);
          BeginProcedureBody();
      }
    | opt_param_list ')' CONST return_type BYREF end_of_statement {
          AddProcedureAttributes(ProcConstMethod | ProcRefResult);
          BeginProcedureBody();
      }
    | opt_param_list ')' CONST return_type proc_attributes end_of_statement {
          AddProcedureAttributes(ProcConstMethod);
          BeginProcedureBody();
      }
    | opt_param_list ')' CONST return_type BYREF proc_attributes end_of_statement {
          AddProcedureAttributes(ProcConstMethod | ProcRefResult);
          BeginProcedureBody();
      }
    | opt_param_list error {
          if (!errorReported)
              GrammarError("missing comma or right parenthesis on formal parameter list");
      }
    | opt_param_list ')' error { GrammarError("expected 'As <type>' following parameter list"); }
    | opt_param_list ')' CONST error { GrammarError("expected 'As <type>' following Const"); }
    | opt_param_list ')' return_type error {
          GrammarError("unexpected extra characters following function type");
      }
    | opt_param_list ')' return_type BYREF error {
          GrammarError("unexpected extra characters following 'ByRef'");
      }
    | opt_param_list ')' CONST return_type error {
          GrammarError("unexpected extra characters following function type");
      }
    | opt_param_list ')' CONST return_type BYREF error {
          GrammarError("unexpected extra characters following 'ByRef'");
      }
    ;

return_type
    : AS builtin_type { SetReturnType($2.integer); }
    | AS IDENT { SetReturnTypeName(Take($2.text)); }
    | AS IDENT MEMBER_NAME { SetReturnTypeName(JoinTexts(Take($2.text), Take($3.text))); }
    | AS error { GrammarError("expected function data type following 'As'"); }
    ;

function_body
    : function_statements END_FUNCTION end_of_statement
    | function_statements error {
          GrammarErrorUnlessAtEnd("expected statement or 'End Function'");
      }
    | function_statements END_FUNCTION error {
          GrammarError("expected end-of-line following 'End Function'");
      }
    ;

function_statements
    : function_prologue statement_list
    | statement_list
    ;

function_prologue
    : SET IDENT assign_op NEW unsigned_type end_of_statement {
          FunctionSetNew(Take($2.text), $5.integer);
      }
    | SET error { GrammarError("expected identifier following 'Set'"); }
    | SET IDENT error { GrammarError("expected equal sign following identifier"); }
    | SET IDENT assign_op error { GrammarError("expected 'New' following equal sign"); }
    | SET IDENT assign_op NEW error { GrammarError("expected class data type 'New'"); }
    ;

isr_mark
    : %empty { BeginProcedureHead(Take($-1.text), TokIsr, ProcInterruptAttr); }
    ;

isr_def
    : ISR IDENT '(' isr_mark isr_params isr_body { EndProcedureDef(); }
    | ISR error { GrammarError("expected identifier following 'ISR'"); }
    | ISR IDENT error { GrammarError("expected '(' following ISR name"); }
    ;

isr_params
    : opt_param_list ')' isr_attributes end_of_statement { BeginProcedureBody(); }
    | opt_param_list error {
          if (!errorReported)
              GrammarError("missing comma or right parenthesis on formal parameter list");
      }
    | opt_param_list ')' error {
          GrammarError("unexpected extra characters following formal parameter list");
      }
    ;

isr_attributes
    : isr_alias
    | isr_alias isr_attribute_clause
    | isr_attribute_clause isr_alias
    | isr_attribute_clause
    | %empty
    ;

isr_alias
    : ALIAS IDENT { SetProcedureAlias(Take($2.text)); }
    | ALIAS STRING { SetProcedureAlias(Take($2.text)); }
    | ALIAS error { GrammarError("expected identifier following 'Alias'"); }
    ;

isr_attribute_clause
    : ATTRIBUTE '(' isr_attribute_list ')' { AddProcedureAttributes($3.flags); }
    | ATTRIBUTE error { GrammarError("expected left parenthesis following keyword Attribute"); }
    | ATTRIBUTE '(' error { GrammarError("expected attribute list following keyword Attribute("); }
    | ATTRIBUTE '(' isr_attribute_list error { AttributeListError(); }
    ;

isr_attribute_list
    : isr_attribute_list ',' isr_attribute_word { $$.flags = $1.flags | $3.flags; }
    | isr_attribute_word
    | isr_attribute_list error {
          GrammarError("expected comma or right parenthesis following attribute");
      }
    | isr_attribute_list ',' error { GrammarError("expected attribute name following comma"); }
    ;

isr_attribute_word
    : IDENT { $$.flags = IsrWordBit($1.text); }
    ;

isr_body
    : statement_list END_ISR end_of_statement
    | statement_list error { GrammarErrorUnlessAtEnd("expected statement or 'End ISR'"); }
    | statement_list END_ISR error { GrammarError("expected end-of-line following 'End ISR'"); }
    ;

opt_name_list
    : name_list
    | %empty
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

declare_sub_mark
    : %empty { BeginProcedureHead(Take($-1.text), TokSub, ProcDeclared); }
    ;

declare_sub_alias_mark
    : %empty {
          BeginProcedureHead(Take($-3.text), TokSub, ProcDeclared);
          SetHeadAlias(Take($-1.text));
      }
    ;

declare_function_mark
    : %empty { BeginProcedureHead(Take($-1.text), TokFunction, ProcDeclared); }
    ;

declare_function_alias_mark
    : %empty {
          BeginProcedureHead(Take($-3.text), TokFunction, ProcDeclared);
          SetHeadAlias(Take($-1.text));
      }
    ;

declare_statement
    : DECLARE SUB IDENT '(' declare_sub_mark subroutine_params { EndProcedureDef(); }
    | DECLARE SUB IDENT ALIAS STRING '(' declare_sub_alias_mark subroutine_params {
          EndProcedureDef();
      }
    | DECLARE FUNCTION IDENT '(' declare_function_mark function_params { EndProcedureDef(); }
    | DECLARE FUNCTION IDENT ALIAS STRING '(' declare_function_alias_mark function_params {
          EndProcedureDef();
      }
    | DECLARE IDENT AS opt_memory_word declared_type alias_or_attributes end_of_statement {
          DeclareExternal(Take($2.text), $4.flags, $5, $6);
      }
    | DECLARE IDENT dims AS opt_memory_word declared_type alias_or_attributes end_of_statement {
          DeclareExternal(Take($2.text), $5.flags, $6, $7);
      }
    | DECLARE error {
          GrammarError("expected Sub, Function or an identifier following keyword Declare");
      }
    | DECLARE SUB error { GrammarError("expected an identifier following keyword Sub"); }
    | DECLARE SUB IDENT error {
          GrammarError("expected Alias or a left parenthesis following identifier");
      }
    | DECLARE SUB IDENT ALIAS error { GrammarError("expected a string following keyword Alias"); }
    | DECLARE SUB IDENT ALIAS STRING error {
          GrammarError("expected a left parenthesis following keyword Alias <string>");
      }
    | DECLARE FUNCTION error { GrammarError("expected an identifier following keyword Sub"); }
    | DECLARE FUNCTION IDENT error {
          GrammarError("expected Alias or a left parenthesis following identifier");
      }
    | DECLARE FUNCTION IDENT ALIAS error {
          GrammarError("expected a string following keyword Alias");
      }
    | DECLARE FUNCTION IDENT ALIAS STRING error {
          GrammarError("expected a left parenthesis following keyword Alias <string>");
      }
    | DECLARE IDENT error {
          GrammarError("expected a left parenthesis or 'As <type>' following identifier \"%s\"",
                       $2.text);
      }
    | DECLARE IDENT AS error { GrammarError("expected a basic type following 'As'"); }
    | DECLARE IDENT dims AS error { GrammarError("expected a basic type following 'As'"); }
    | DECLARE IDENT AS opt_memory_word declared_type error {
          GrammarError("expected end-of-line following type");
      }
    | DECLARE IDENT dims AS opt_memory_word declared_type error {
          GrammarError("expected end-of-line following type");
      }
    ;

opt_memory_word
    : memory_word
    | %empty { $$.flags = 0; }
    ;

/* text: the alias; flags: attribute bits. */
opt_alias
    : ALIAS STRING { $$.text = Take($2.text); }
    | %empty
    | ALIAS error { GrammarError("expected string following keyword Alias"); }
    ;

alias_or_attributes
    : opt_alias
    | attribute_clause
    ;

/* ---- Statements ---- */

statement_mark
    : %empty {
          MarkPosition();
          SetElementAttributes(0);
      }
    ;

statement_list
    : statement_list statement_mark statement
    | %empty
    ;

statement
    : dim_statement
    | declare_statement
    | enum_def
    | structure_def
    | union_def
    | type_def
    | static_statement
    | const_statement
    | if_head
    | elseif_head
    | else_head
    | end_if
    | do_head
    | loop_tail
    | while_head
    | wend_tail
    | for_head
    | next_statement
    | select_head
    | case_head
    | end_select
    | call_statement
    | calltask_statement
    | assignment
    | goto_statement
    | label_statement
    | exit_statement
    | debug_print
    | console_write
    | console_writeline
    | with_head
    | end_with
    | end_statement
    | message_directive
    | asm_block
    | c_block
    | atomic_head
    | atomic_end
    | empty_statement
    | pragma_directive
    | EOF_MARK { ReportMissingEnd(procedureKeyword); }
    | access_element
    ;

empty_statement
    : end_of_statement
    ;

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

if_head
    : IF expr THEN end_of_statement { BeginIf(Take($2.expr)); }
    | IF error { GrammarError("expected expression following 'If'"); }
    | IF expr error { GrammarError("expected 'Then' following expression"); }
    | IF expr THEN error { GrammarError("expected end-of-line following 'Then'"); }
    ;

elseif_head
    : ELSEIF expr THEN end_of_statement { AddElseIf(Take($2.expr)); }
    | ELSEIF error { GrammarError("expected expression following 'ElseIf'"); }
    | ELSEIF expr error { GrammarError("expected 'Then' following expression"); }
    | ELSEIF expr THEN error { GrammarError("expected end-of-line following 'Then'"); }
    ;

else_head
    : ELSE end_of_statement { AddElse(); }
    | ELSE error { GrammarError("expected end-of-line following 'Else'"); }
    ;

end_if
    : END_IF end_of_statement { EndIf(); }
    | END_IF error { GrammarError("expected end-of-line following 'End If'"); }
    ;

do_head
    : DO WHILE expr end_of_statement {
          BeginDo();
          AddLoop(LoopTestTop, LoopWhile, Take($3.expr), false);
      }
    | DO UNTIL expr end_of_statement {
          BeginDo();
          AddLoop(LoopTestTop, LoopUntil, Take($3.expr), false);
      }
    | DO end_of_statement { BeginDo(); }
    | DO error { GrammarError("expected 'Do' or 'Do While'"); }
    | DO WHILE error { GrammarError("expected expression following 'Do While'"); }
    | DO WHILE expr error { GrammarError("expected end-of-line following expression"); }
    | DO UNTIL error { GrammarError("expected expression following 'Do Until'"); }
    | DO UNTIL expr error { GrammarError("expected end-of-line following expression"); }
    ;

loop_tail
    : LOOP end_of_statement {
          AddLoop(LoopTestBottom, LoopNoTest, nullptr, false);
          EndDo();
      }
    | LOOP UNTIL expr end_of_statement {
          AddLoop(LoopTestBottom, LoopUntil, Take($3.expr), false);
          EndDo();
      }
    | LOOP WHILE expr end_of_statement {
          AddLoop(LoopTestBottom, LoopWhile, Take($3.expr), false);
          EndDo();
      }
    | LOOP error {
          GrammarError("expected end-of-line following 'Loop'");
          EndDo();
      }
    | LOOP UNTIL error {
          GrammarError("expected expression following 'Until'");
          EndDo();
      }
    | LOOP UNTIL expr error {
          GrammarError("expected end-of-line following expression");
          EndDo();
      }
    | LOOP WHILE error {
          GrammarError("expected expression following 'While'");
          EndDo();
      }
    | LOOP WHILE expr error {
          GrammarError("expected end-of-line following expression");
          EndDo();
      }
    ;

while_head
    : WHILE expr end_of_statement { BeginWhile(Take($2.expr)); }
    | WHILE error { GrammarError("expected expression following 'While'"); }
    | WHILE expr error { GrammarError("expected end-of-line following expression"); }
    ;

wend_tail
    : WEND end_of_statement {
          AddLoop(LoopTestBottom, LoopNoTest, nullptr, true);
          EndWhile();
      }
    | WEND error {
          GrammarError("expected end-of-line following 'Wend'");
          EndWhile();
      }
    ;

/* The code block's lines are read raw by the mark, up to the line of its end word. */
asm_mark
    : %empty { ReadCodeBlock(CodeBlockAsm); }
    ;

asm_block
    : HASH_ASM EOL asm_mark asm_end
    | HASH_ASM error { GrammarError("expected end-of-line following #asm"); }
    ;

asm_end
    : HASH_ENDASM EOL { AddCodeBlock(CodeBlockAsm); }
    | error { GrammarError("expected assembly statements and #endasm following #asm"); }
    | HASH_ENDASM error { GrammarError("expected end-of-line following #endasm"); }
    ;

c_mark
    : %empty { ReadCodeBlock(CodeBlockC); }
    ;

c_block
    : HASH_C EOL c_mark c_end
    | HASH_C error { GrammarError("expected end-of-line following #C"); }
    ;

c_end
    : HASH_ENDC EOL { AddCodeBlock(CodeBlockC); }
    | error { GrammarError("expected C statements and #endC following #C"); }
    | HASH_ENDC error { GrammarError("expected end-of-line following #endC"); }
    ;

atomic_head
    : ATOMIC end_of_statement { BeginAtomic(); }
    | ATOMIC error { GrammarError("expected end-of-line following Atomic"); }
    ;

atomic_end
    : END_ATOMIC end_of_statement { EndAtomic(); }
    | END_ATOMIC error { GrammarError("expected end-of-line following End Atomic"); }
    ;

for_head
    : FOR IDENT assign_op expr TO expr step_clause end_of_statement {
          BeginFor(Take($2.text), Take($4.expr), Take($6.expr), Take($7.expr), 0);
      }
    | FOR error { GrammarError("expected iteration variable following 'For'"); }
    | FOR IDENT error {
          GrammarError("expected equal sign following iteration variable \"%s\"", $2.text);
      }
    | FOR IDENT assign_op error {
          GrammarError("expected iteration start expression following equal sign");
      }
    | FOR IDENT assign_op expr error {
          GrammarError("expected 'To' following iteration start expression");
      }
    | FOR IDENT assign_op expr TO error {
          GrammarError("expected iteration end expression following 'To'");
      }
    | FOR IDENT assign_op expr TO expr error {
          GrammarError("expected end-of-line following iteration end expression");
      }
    ;

step_clause
    : STEP expr { $$.expr = Take($2.expr); }
    | %empty
    | STEP error { GrammarError("expected expression following 'Step'"); }
    | STEP expr error { GrammarError("expected end-of-line following step expression"); }
    ;

next_statement
    : NEXT opt_loop_var end_of_statement {
          AddNext(Take($2.text));
          EndFor();
      }
    | NEXT error {
          GrammarError("expected end-of-line following 'Next'");
          EndFor();
      }
    | NEXT IDENT error {
          GrammarError("expected end-of-line following identifier");
          EndFor();
      }
    ;

opt_loop_var
    : IDENT
    | %empty
    ;

select_head
    : SELECT CASE expr end_of_statement { BeginSelect(Take($3.expr)); }
    | SELECT error { GrammarError("expected case keyword"); }
    | SELECT CASE error { GrammarError("expected case selection expression"); }
    | SELECT CASE expr error {
          GrammarError("expected end-of-line following case selection expression");
      }
    ;

case_head
    : CASE case_list end_of_statement { AddCase(Take($2.exprs)); }
    | CASE ELSE end_of_statement { AddCaseElse(); }
    | CASE error { GrammarError("expected case expression or 'Case Else'"); }
    | CASE ELSE error { GrammarError("expected end-of-line following 'Case Else'"); }
    ;

end_select
    : END_SELECT end_of_statement { EndSelect(); }
    | END_SELECT error { GrammarError("expected end-of-line following 'End Select'"); }
    ;

case_list
    : case_list ',' case_item { $$.exprs = AppendExpr(Take($1.exprs), Take($3.expr)); }
    | case_item { $$.exprs = NewExprList(Take($1.expr)); }
    | case_list ',' error { GrammarError("expected case value expression following ','"); }
    ;

case_item
    : expr TO expr { $$.expr = NewRange(Take($1.expr), Take($3.expr)); }
    | expr
    | case_is
    | expr error { GrammarError("expected 'To' or ',' following case value expression"); }
    | expr TO error { GrammarError("expected expression following 'To'"); }
    | expr TO expr error { GrammarError("expected ',' following case range expression"); }
    ;

case_is
    : IS relational_op expr {
          $$.expr = NewUnary(OperatorCode($2.integer), Take($3.expr));
      }
    | IS error { GrammarError("expected conditional operator following 'Is'"); }
    | IS relational_op error { GrammarError("expected expression following conditional operator"); }
    ;

relational_op
    : V_EQ
    | V_LT
    | V_GT
    | V_NE
    | V_GE
    | V_LE
    | B_EQ
    | B_LT
    | B_GT
    | B_NE
    | B_GE
    | B_LE
    ;

call_statement
    : CALL name_ref end_of_statement { AddCallStatement(Take($2.expr), 1); }
    | CALL error { GrammarError("expected subroutine name following 'Call'"); }
    | CALL name_ref error {
          GrammarError("expected end-of-line following subroutine name and parameter list");
      }
    ;

/* The task: text its name, integer 1 when it was quoted. */
calltask_statement
    : CALLTASK task_name ',' expr stack_size_clause end_of_statement {
          AddCallTask(Take($2.text), nullptr, Take($4.expr), Take($5.expr), $2.integer != 0,
                      false);
      }
    | CALLTASK task_name '(' expr_list ')' ',' expr stack_size_clause end_of_statement {
          AddCallTask(Take($2.text), Take($4.exprs), Take($7.expr), Take($8.expr),
                      $2.integer != 0, true);
      }
    | CALLTASK task_name '(' ')' ',' expr stack_size_clause end_of_statement {
          AddCallTask(Take($2.text), nullptr, Take($6.expr), Take($7.expr), $2.integer != 0,
                      true);
      }
    | CALLTASK error { GrammarError("expected task Sub name following 'CallTask'"); }
    | CALLTASK task_name error {
          GrammarError("expected ',' following task Sub name %s", $2.text ? $2.text : "");
      }
    | CALLTASK task_name ',' error { GrammarError("expected task stack name following ','"); }
    | CALLTASK task_name ',' expr error {
          GrammarError("expected end-of-line following task stack");
      }
    | CALLTASK task_name ',' expr ',' error {
          GrammarError("expected task stack size expression following comma");
      }
    | CALLTASK task_name ',' expr ',' expr error {
          GrammarError("expected end-of-line following task stack size expression");
      }
    | CALLTASK BAD_STRING error { GrammarError("missing closing quote"); }
    | CALLTASK task_name '(' error {
          GrammarError("expected parameter list following left parenthesis");
      }
    | CALLTASK task_name '(' expr_list error {
          GrammarError("expected right parenthesis following parameter list");
      }
    | CALLTASK task_name '(' expr_list ')' error {
          GrammarError("expected ',' following parameter list");
      }
    | CALLTASK task_name '(' expr_list ')' ',' error {
          GrammarError("expected task stack name following ','");
      }
    | CALLTASK task_name '(' expr_list ')' ',' expr error {
          GrammarError("expected end-of-line following task stack");
      }
    | CALLTASK task_name '(' expr_list ')' ',' expr ',' error {
          GrammarError("expected task stack size expression following comma");
      }
    | CALLTASK task_name '(' expr_list ')' ',' expr ',' expr error {
          GrammarError("expected end-of-line following task stack size expression");
      }
    | CALLTASK task_name '(' ')' error { GrammarError("expected ',' following parameter list"); }
    | CALLTASK task_name '(' ')' ',' error {
          GrammarError("expected task stack name following ','");
      }
    | CALLTASK task_name '(' ')' ',' expr error {
          GrammarError("expected end-of-line following task stack");
      }
    | CALLTASK task_name '(' ')' ',' expr ',' error {
          GrammarError("expected task stack size expression following comma");
      }
    | CALLTASK task_name '(' ')' ',' expr ',' expr error {
          GrammarError("expected end-of-line following task stack size expression");
      }
    ;

task_name
    : STRING { $$.integer = 1; }
    | task_ref { $$.integer = 0; }
    ;

stack_size_clause
    : ',' expr { $$.expr = Take($2.expr); }
    | %empty
    ;

assignment
    : IDENT assign_op expr end_of_statement {
          AddAssignment(Take($1.text), nullptr, 0, Take($3.expr), nullptr);
      }
    | IDENT qualifier_chain assign_op expr end_of_statement {
          AddAssignment(Take($1.text), nullptr, 0, Take($4.expr), Take($2.expr));
      }
    | IDENT INDEX_LPAREN expr_list ')' assign_op expr end_of_statement {
          AddAssignment(Take($1.text), Take($3.exprs), 1, Take($6.expr), nullptr);
      }
    | IDENT INDEX_LPAREN expr_list ')' qualifier_chain assign_op expr end_of_statement {
          AddAssignment(Take($1.text), Take($3.exprs), 1, Take($7.expr), Take($5.expr));
      }
    | '@' IDENT assign_op expr end_of_statement {
          AddAddressAssignment(NewQualTerm(Take($2.text), 0, nullptr, nullptr), Take($4.expr));
      }
    | '@' IDENT qualifier_chain assign_op expr end_of_statement {
          AddAddressAssignment(NewQualTerm(Take($2.text), 0, nullptr, Take($3.expr)),
                               Take($5.expr));
      }
    | '@' IDENT INDEX_LPAREN expr_list ')' assign_op expr end_of_statement {
          AddAddressAssignment(NewQualTerm(Take($2.text), 1, Take($4.exprs), nullptr),
                               Take($7.expr));
      }
    | '@' IDENT INDEX_LPAREN expr_list ')' qualifier_chain assign_op expr end_of_statement {
          AddAddressAssignment(NewQualTerm(Take($2.text), 1, Take($4.exprs), Take($6.expr)),
                               Take($8.expr));
      }
    | IDENT expr_list end_of_statement { AddCall(Take($1.text), Take($2.exprs), 0); }
    | IDENT end_of_statement { AddCall(Take($1.text), nullptr, 0); }
    | IDENT error { GrammarError("expected end-of-line following identifier \"%s\"", $1.text); }
    | IDENT assign_op error { GrammarError("expected value expression following equal sign"); }
    | IDENT assign_op expr error {
          GrammarError("expected end-of-line following value expression");
      }
    | IDENT qualifier_chain error { GrammarError("invalid structure member reference"); }
    | IDENT '.' error { GrammarError("invalid structure member reference"); }
    | IDENT INDEX_LPAREN error { GrammarError("array index list expected"); }
    | IDENT INDEX_LPAREN expr_list error {
          GrammarError("missing comma, operator or right parenthesis, identifier \"%s\"",
                       $1.text);
      }
    | IDENT INDEX_LPAREN expr_list ')' '.' error {
          GrammarError("invalid structure member reference");
      }
    | IDENT INDEX_LPAREN expr_list ')' error {
          GrammarError("missing 'Call' keyword or invalid array reference");
      }
    | IDENT INDEX_LPAREN expr_list ')' assign_op error {
          GrammarError("expected value expression following equal sign");
      }
    | IDENT INDEX_LPAREN expr_list ')' qualifier_chain error {
          GrammarError("missing 'Call' keyword or invalid array reference");
      }
    | IDENT INDEX_LPAREN expr_list ')' qualifier_chain '.' error {
          GrammarError("invalid structure member reference");
      }
    | IDENT INDEX_LPAREN expr_list ')' qualifier_chain assign_op error {
          GrammarError("expected value expression following equal sign");
      }
    | IDENT INDEX_LPAREN expr_list ')' qualifier_chain assign_op expr error {
          GrammarError("expected end-of-line following value expression");
      }
    | IDENT expr_list error { ReportCallLineError($1.text); }
    | '@' error { GrammarError("expected identifier following at sign"); }
    | '@' IDENT error { GrammarError("expected equal sign following identifier"); }
    | '@' IDENT assign_op error { GrammarError("expected value expression following equal sign"); }
    | '@' IDENT assign_op expr error {
          GrammarError("expected end-of-line following value expression");
      }
    | '@' IDENT qualifier_chain error { GrammarError("expected equal sign following identifier"); }
    | '@' IDENT qualifier_chain assign_op expr error {
          GrammarError("expected end-of-line following value expression");
      }
    | '@' IDENT INDEX_LPAREN error {
          GrammarError("expected array index list following identifier \"%s\"", $2.text);
      }
    | '@' IDENT INDEX_LPAREN expr_list error {
          GrammarError("missing comma, operator or right parenthesis, identifier \"%s\"",
                       $2.text);
      }
    | '@' IDENT INDEX_LPAREN expr_list ')' error {
          GrammarError("invalid array reference, identifier \"%s\"", $2.text);
      }
    | '@' IDENT INDEX_LPAREN expr_list ')' '.' error {
          GrammarError("invalid structure member reference");
      }
    | '@' IDENT INDEX_LPAREN expr_list ')' assign_op error {
          GrammarError("expected value expression following equal sign");
      }
    | '@' IDENT INDEX_LPAREN expr_list ')' assign_op expr error {
          GrammarError("expected end-of-line following value expression");
      }
    | '@' IDENT INDEX_LPAREN expr_list ')' qualifier_chain error {
          GrammarError("expected equal sign following identifier");
      }
    | '@' IDENT INDEX_LPAREN expr_list ')' qualifier_chain assign_op error {
          GrammarError("expected value expression following equal sign");
      }
    | '@' IDENT INDEX_LPAREN expr_list ')' qualifier_chain assign_op expr error {
          GrammarError("expected end-of-line following value expression");
      }
    ;

goto_statement
    : GOTO IDENT end_of_statement { AddGoto(Take($2.text), true); }
    | GOTO error { GrammarError("expected target label following 'Goto'"); }
    | GOTO IDENT error {
          GrammarError("expected end-of-line following target label \"%s\"", $2.text);
      }
    ;

label_statement
    : LABEL ':' { AddLabel(Take($1.text)); }
    ;

end_of_statement
    : EOL
    | ':' {
          if (GetLanguage() == LangBasicX)
              GrammarError("multiple statements per line are not supported in BasicX mode");
      }
    ;

exit_statement
    : EXIT FOR end_of_statement { AddExit(TokFor); }
    | EXIT DO end_of_statement { AddExit(TokDo); }
    | EXIT SUB end_of_statement { AddExit(TokSub); }
    | EXIT FUNCTION end_of_statement { AddExit(TokFunction); }
    | EXIT error { GrammarError("expected exit type following 'Exit'"); }
    | EXIT FOR error { GrammarError("expected end-of-line following 'Exit For'"); }
    | EXIT DO error { GrammarError("expected end-of-line following 'Exit Do'"); }
    | EXIT SUB error { GrammarError("expected end-of-line following 'Exit Sub'"); }
    | EXIT FUNCTION error { GrammarError("expected end-of-line following 'Exit Function'"); }
    ;

with_head
    : WITH with_word end_of_statement {
          BeginWith(NewQualifiedName(StrDupN(WithWordName($2.integer)), 0, nullptr, nullptr));
      }
    | WITH IDENT '(' expr_list ')' opt_qualifiers end_of_statement {
          BeginWith(NewQualifiedName(Take($2.text), 1, Take($4.exprs), Take($6.expr)));
      }
    | WITH IDENT opt_qualifiers end_of_statement {
          BeginWith(NewQualifiedName(Take($2.text), 0, nullptr, Take($3.expr)));
      }
    | WITH error { GrammarError("expected identifier following 'With'"); }
    | WITH with_word error {
          GrammarError("expected end-of-line following '%s'", WithWordName($2.integer));
      }
    | WITH IDENT error { GrammarError("expected end-of-line following 'With <identifier>'"); }
    | WITH IDENT '(' error {
          GrammarError("expected expression list, identifier \"%s\"", $2.text);
      }
    | WITH IDENT '(' expr_list error {
          GrammarError("missing comma, operator or right parenthesis, identifier \"%s\"",
                       $2.text);
      }
    ;

with_word
    : REGISTER
    | MODULE
    | OPTION
    ;

end_with
    : END_WITH end_of_statement { EndWith(); }
    | END_WITH error { GrammarError("expected end-of-line following 'End With'"); }
    ;

end_statement
    : END end_of_statement { ReportEndMismatch(); }
    | END error {
          errorReported = true;
          ReportEndMismatch();
      }
    ;

debug_print
    : DEBUG_PRINT print_list end_of_statement { AddDebugPrint(Take($2.exprs), 0); }
    | DEBUG_PRINT print_list ';' end_of_statement { AddDebugPrint(Take($2.exprs), 1); }
    | DEBUG_PRINT print_list error {
          GrammarError("expected one or more string expressions separated by a semicolon");
      }
    | DEBUG_PRINT print_list ';' error {
          GrammarError("expected string expression following semicolon");
      }
    ;

print_list
    : print_list ';' expr { $$.exprs = AppendExpr(Take($1.exprs), Take($3.expr)); }
    | expr { $$.exprs = NewExprList(Take($1.expr)); }
    | %empty
    ;

console_write
    : CONSOLE_WRITE '(' expr ')' end_of_statement {
          AddConsoleWrite(NewExprList(Take($3.expr)), false);
      }
    | CONSOLE_WRITE error { GrammarError("expected '(' following 'Console.Write'"); }
    | CONSOLE_WRITE '(' error { GrammarError("expected string expression following '('"); }
    | CONSOLE_WRITE '(' expr error { GrammarError("expected ')' following string expression"); }
    | CONSOLE_WRITE '(' expr ')' error { GrammarError("expected end-of-line following ')'"); }
    ;

console_writeline
    : CONSOLE_WRITELINE '(' expr ')' end_of_statement {
          AddConsoleWrite(NewExprList(Take($3.expr)), true);
      }
    | CONSOLE_WRITELINE error { GrammarError("expected '(' following 'Console.WriteLine'"); }
    | CONSOLE_WRITELINE '(' error { GrammarError("expected string expression following '('"); }
    | CONSOLE_WRITELINE '(' expr error {
          GrammarError("expected ')' following string expression");
      }
    | CONSOLE_WRITELINE '(' expr ')' error {
          GrammarError("expected end-of-line following ')'");
      }
    ;

/* ---- Expressions: one set of operators per language ---- */

assign_op
    : V_EQ
    | B_EQ
    ;

expr_list
    : expr_list ',' expr { $$.exprs = AppendExpr(Take($1.exprs), Take($3.expr)); }
    | expr { $$.exprs = NewExprList(Take($1.expr)); }
    | expr_list ',' error { GrammarError("expected expression following ','"); }
    ;

/* An error production drops the partial expression: a statement with a syntax error
   builds nothing of it. */
expr
    : name_ref
    | INTEGER { $$.expr = MakeConstant(TokInteger, $1); }
    | REAL { $$.expr = MakeConstant(TokReal, $1); }
    | STRING { $$.expr = MakeConstant(TokStringLit, $1); }
    | BAD_STRING error { GrammarError("missing closing quote"); }
    | expr V_XOR expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_OR expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_AND expr { $$.expr = Binary($2.integer, $1, $3); }
    | V_NOT expr { $$.expr = Unary(OperatorCode($1.integer), $2); }
    | expr V_EQ expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_LT expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_GT expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_NE expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_GE expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_LE expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_AMP expr { $$.expr = NewSum(Take($1.expr), Take($3.expr), DtypeStr); }
    | expr V_PLUS expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_MINUS expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_MOD expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_BACKSLASH expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_STAR expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr V_SLASH expr { $$.expr = Binary($2.integer, $1, $3); }
    | V_MINUS expr %prec V_UNARY { $$.expr = Unary(OperatorCode($1.integer), $2); }
    | V_PLUS expr %prec V_UNARY { $$.expr = Take($2.expr); }
    | expr V_CARET expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_XOR expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_OR expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_AND expr { $$.expr = Binary($2.integer, $1, $3); }
    | B_NOT expr { $$.expr = Unary(OperatorCode($1.integer), $2); }
    | expr B_EQ expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_LT expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_GT expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_NE expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_GE expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_LE expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_AMP expr { $$.expr = NewSum(Take($1.expr), Take($3.expr), DtypeStr); }
    | expr B_PLUS expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_MINUS expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_MOD expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_BACKSLASH expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_STAR expr { $$.expr = Binary($2.integer, $1, $3); }
    | expr B_SLASH expr { $$.expr = Binary($2.integer, $1, $3); }
    | B_MINUS expr %prec B_UNARY { $$.expr = Unary(OperatorCode($1.integer), $2); }
    | B_PLUS expr %prec B_UNARY { $$.expr = Take($2.expr); }
    | expr B_CARET expr { $$.expr = Binary($2.integer, $1, $3); }
    | '(' expr ')' { $$.expr = Unary(OpParen, $2); }
    | expr V_XOR error { OperandError($1, "expected expression following 'Xor'"); }
    | expr V_OR error { OperandError($1, "expected expression following 'Or'"); }
    | expr V_AND error { OperandError($1, "expected expression following 'And'"); }
    | V_NOT error { OperandError($1, "expected expression following 'Not'"); }
    | expr V_EQ error { OperandError($1, "expected expression following '='"); }
    | expr V_LT error { OperandError($1, "expected expression following '<'"); }
    | expr V_GT error { OperandError($1, "expected expression following '>'"); }
    | expr V_NE error { OperandError($1, "expected expression following '<>'"); }
    | expr V_GE error { OperandError($1, "expected expression following '>='"); }
    | expr V_LE error { OperandError($1, "expected expression following '<='"); }
    | expr V_AMP error { OperandError($1, "expected expression following '&'"); }
    | expr V_PLUS error { OperandError($1, "expected expression following '+'"); }
    | expr V_MINUS error { OperandError($1, "expected expression following '-'"); }
    | expr V_MOD error { OperandError($1, "expected expression following 'Mod'"); }
    | expr V_BACKSLASH error { OperandError($1, "expected expression following '\\'"); }
    | expr V_STAR error { OperandError($1, "expected expression following '*'"); }
    | expr V_SLASH error { OperandError($1, "expected expression following '/'"); }
    | V_MINUS error { OperandError($1, "expected expression following '-'"); }
    | V_PLUS error { OperandError($1, "expected expression following '+'"); }
    | expr V_CARET error { OperandError($1, "expected expression following '^'"); }
    | expr B_XOR error { OperandError($1, "expected expression following 'Xor'"); }
    | expr B_OR error { OperandError($1, "expected expression following 'Or'"); }
    | expr B_AND error { OperandError($1, "expected expression following 'And'"); }
    | B_NOT error { OperandError($1, "expected expression following 'Not'"); }
    | expr B_EQ error { OperandError($1, "expected expression following '='"); }
    | expr B_LT error { OperandError($1, "expected expression following '<'"); }
    | expr B_GT error { OperandError($1, "expected expression following '>'"); }
    | expr B_NE error { OperandError($1, "expected expression following '<>'"); }
    | expr B_GE error { OperandError($1, "expected expression following '>='"); }
    | expr B_LE error { OperandError($1, "expected expression following '<='"); }
    | expr B_AMP error { OperandError($1, "expected expression following '&'"); }
    | expr B_PLUS error { OperandError($1, "expected expression following '+'"); }
    | expr B_MINUS error { OperandError($1, "expected expression following '-'"); }
    | expr B_MOD error { OperandError($1, "expected expression following 'Mod'"); }
    | expr B_BACKSLASH error { OperandError($1, "expected expression following '\\'"); }
    | expr B_STAR error { OperandError($1, "expected expression following '*'"); }
    | expr B_SLASH error { OperandError($1, "expected expression following '/'"); }
    | B_MINUS error { OperandError($1, "expected expression following '-'"); }
    | B_PLUS error { OperandError($1, "expected expression following '+'"); }
    | expr B_CARET error { OperandError($1, "expected expression following '^'"); }
    | '(' error { GrammarError("unexpected token following '('"); }
    | '(' expr ',' error {
          GrammarError("unexpected ',' following expression (possibly missing 'Call')");
      }
    | '(' expr error { GrammarError("expected ')'"); }
    ;

/* integer 1: the name was written with parentheses. */
name_ref
    : IDENT { $$.expr = MakeTerm(Take($1.text), 0, nullptr, nullptr); }
    | IDENT qualifier_chain {
          $$.expr = MakeTerm(Take($1.text), 0, nullptr, Take($2.expr));
      }
    | IDENT '(' expr_list ')' opt_qualifiers {
          $$.expr = MakeTerm(Take($1.text), 1, Take($3.exprs), Take($5.expr));
      }
    | IDENT '(' ')' opt_qualifiers {
          $$.expr = MakeTerm(Take($1.text), 1, nullptr, Take($4.expr));
      }
    | IDENT INDEX_LPAREN expr_list ')' opt_qualifiers {
          $$.expr = MakeTerm(Take($1.text), 1, Take($3.exprs), Take($5.expr));
      }
    | IDENT INDEX_LPAREN ')' opt_qualifiers {
          $$.expr = MakeTerm(Take($1.text), 1, nullptr, Take($4.expr));
      }
    | '@' IDENT opt_qualifiers {
          $$.expr = NewQualTerm(Take($2.text), 0, nullptr, Take($3.expr));
      }
    | '@' IDENT '(' expr_list ')' opt_qualifiers {
          $$.expr = NewQualTerm(Take($2.text), 1, Take($4.exprs), Take($6.expr));
      }
    | '@' IDENT '(' ')' opt_qualifiers {
          $$.expr = NewQualTerm(Take($2.text), 1, nullptr, Take($5.expr));
      }
    | '@' IDENT INDEX_LPAREN expr_list ')' opt_qualifiers {
          $$.expr = NewQualTerm(Take($2.text), 1, Take($4.exprs), Take($6.expr));
      }
    | '@' IDENT INDEX_LPAREN ')' opt_qualifiers {
          $$.expr = NewQualTerm(Take($2.text), 1, nullptr, Take($5.expr));
      }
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

/* expr: the first qualifier of the chain, or none. */
opt_qualifiers
    : qualifier_chain
    | %empty
    ;

member_chain
    : member_chain member_ref { $$.expr = AppendQualifier(Take($1.expr), Take($2.expr)); }
    | member_ref
    ;

qualifier_chain
    : qualifier_chain qualifier { $$.expr = AppendQualifier(Take($1.expr), Take($2.expr)); }
    | qualifier
    ;

member_ref
    : MEMBER_NAME { $$.expr = NewQualifiedName(Take($1.text), 0, nullptr, nullptr); }
    ;

qualifier
    : member_ref
    | MEMBER_NAME '(' ')' { $$.expr = NewQualifiedName(Take($1.text), 1, nullptr, nullptr); }
    | MEMBER_NAME '(' expr_list ')' {
          $$.expr = NewQualifiedName(Take($1.text), 1, Take($3.exprs), nullptr);
      }
    | MEMBER_NAME '(' error { GrammarError("expected expression list following \".(\""); }
    | MEMBER_NAME '(' expr_list error {
          GrammarError("missing comma, operator or right parenthesis following expression "
                       "list");
      }
    ;

task_ref
    : IDENT
    | IDENT member_chain { $$.text = AppendExprText(Take($1.text), Take($2.expr)); }
    ;

position_mark
    : %empty {
          MarkPosition();
          SetElementAttributes(0);
      }
    ;
