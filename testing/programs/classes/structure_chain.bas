' A chain of structure types, each holding the one before: members near the top and
' at the bottom, and a whole structure copied out of the chain.
Private Type Link0
    v As Integer
End Type
Private Type Link1
    v As Integer
    inner As Link0
End Type
Private Type Link2
    v As Integer
    inner As Link1
End Type
Private Type Link3
    v As Integer
    inner As Link2
End Type
Private Type Link4
    v As Integer
    inner As Link3
End Type
Private Type Link5
    v As Integer
    inner As Link4
End Type
Private Type Link6
    v As Integer
    inner As Link5
End Type
Private Type Link7
    v As Integer
    inner As Link6
End Type
Private Type Link8
    v As Integer
    inner As Link7
End Type
Private Type Link9
    v As Integer
    inner As Link8
End Type
Private Type Link10
    v As Integer
    inner As Link9
End Type
Private Type Link11
    v As Integer
    inner As Link10
End Type
Private Type Link12
    v As Integer
    inner As Link11
End Type
Private Type Link13
    v As Integer
    inner As Link12
End Type
Private Type Link14
    v As Integer
    inner As Link13
End Type
Private Type Link15
    v As Integer
    inner As Link14
End Type
Private Type Link16
    v As Integer
    inner As Link15
End Type
Private Type Link17
    v As Integer
    inner As Link16
End Type
Private Type Link18
    v As Integer
    inner As Link17
End Type
Private Type Link19
    v As Integer
    inner As Link18
End Type
Private Type Link20
    v As Integer
    inner As Link19
End Type
Private Type Link21
    v As Integer
    inner As Link20
End Type
Private Type Link22
    v As Integer
    inner As Link21
End Type
Private Type Link23
    v As Integer
    inner As Link22
End Type
Private Type Link24
    v As Integer
    inner As Link23
End Type
Private Type Link25
    v As Integer
    inner As Link24
End Type
Private Type Link26
    v As Integer
    inner As Link25
End Type
Private Type Link27
    v As Integer
    inner As Link26
End Type
Private Type Link28
    v As Integer
    inner As Link27
End Type
Private Type Link29
    v As Integer
    inner As Link28
End Type
Private Type Link30
    v As Integer
    inner As Link29
End Type
Private Type Link31
    v As Integer
    inner As Link30
End Type
Private Type Link32
    v As Integer
    inner As Link31
End Type
Private Type Link33
    v As Integer
    inner As Link32
End Type
Private Type Link34
    v As Integer
    inner As Link33
End Type
Private Type Link35
    v As Integer
    inner As Link34
End Type
Private Type Link36
    v As Integer
    inner As Link35
End Type
Private Type Link37
    v As Integer
    inner As Link36
End Type
Private Type Link38
    v As Integer
    inner As Link37
End Type
Private Type Link39
    v As Integer
    inner As Link38
End Type
Private Type Link40
    v As Integer
    inner As Link39
End Type
Private Type Link41
    v As Integer
    inner As Link40
End Type
Private Type Link42
    v As Integer
    inner As Link41
End Type
Private Type Link43
    v As Integer
    inner As Link42
End Type
Private Type Link44
    v As Integer
    inner As Link43
End Type
Private Type Link45
    v As Integer
    inner As Link44
End Type
Private Type Link46
    v As Integer
    inner As Link45
End Type
Private Type Link47
    v As Integer
    inner As Link46
End Type
Private Type Link48
    v As Integer
    inner As Link47
End Type
Private Type Link49
    v As Integer
    inner As Link48
End Type
Private Type Link50
    v As Integer
    inner As Link49
End Type
Private Type Link51
    v As Integer
    inner As Link50
End Type
Private Type Link52
    v As Integer
    inner As Link51
End Type
Private Type Link53
    v As Integer
    inner As Link52
End Type
Private Type Link54
    v As Integer
    inner As Link53
End Type
Private Type Link55
    v As Integer
    inner As Link54
End Type
Private Type Link56
    v As Integer
    inner As Link55
End Type
Private Type Link57
    v As Integer
    inner As Link56
End Type
Private Type Link58
    v As Integer
    inner As Link57
End Type
Private Type Link59
    v As Integer
    inner As Link58
End Type
Private Type Link60
    v As Integer
    inner As Link59
End Type
Private Type Link61
    v As Integer
    inner As Link60
End Type
Private Type Link62
    v As Integer
    inner As Link61
End Type
Private Type Link63
    v As Integer
    inner As Link62
End Type
Private Type Link64
    v As Integer
    inner As Link63
End Type
Private Type Link65
    v As Integer
    inner As Link64
End Type
Private Type Link66
    v As Integer
    inner As Link65
End Type
Private Type Link67
    v As Integer
    inner As Link66
End Type
Private Type Link68
    v As Integer
    inner As Link67
End Type
Private Type Link69
    v As Integer
    inner As Link68
End Type
Private Type Link70
    v As Integer
    inner As Link69
End Type
Private Type Link71
    v As Integer
    inner As Link70
End Type
Private Type Link72
    v As Integer
    inner As Link71
End Type
Private Type Link73
    v As Integer
    inner As Link72
End Type
Private Type Link74
    v As Integer
    inner As Link73
End Type
Private Type Link75
    v As Integer
    inner As Link74
End Type
Private Type Link76
    v As Integer
    inner As Link75
End Type
Private Type Link77
    v As Integer
    inner As Link76
End Type
Private Type Link78
    v As Integer
    inner As Link77
End Type
Private Type Link79
    v As Integer
    inner As Link78
End Type
Private Type Link80
    v As Integer
    inner As Link79
End Type
Private Type Link81
    v As Integer
    inner As Link80
End Type
Private Type Link82
    v As Integer
    inner As Link81
End Type
Private Type Link83
    v As Integer
    inner As Link82
End Type
Private Type Link84
    v As Integer
    inner As Link83
End Type
Private Type Link85
    v As Integer
    inner As Link84
End Type
Private Type Link86
    v As Integer
    inner As Link85
End Type
Private Type Link87
    v As Integer
    inner As Link86
End Type
Private Type Link88
    v As Integer
    inner As Link87
End Type
Private Type Link89
    v As Integer
    inner As Link88
End Type
Private Type Link90
    v As Integer
    inner As Link89
End Type
Private Type Link91
    v As Integer
    inner As Link90
End Type
Private Type Link92
    v As Integer
    inner As Link91
End Type
Private Type Link93
    v As Integer
    inner As Link92
End Type
Private Type Link94
    v As Integer
    inner As Link93
End Type
Private Type Link95
    v As Integer
    inner As Link94
End Type
Private Type Link96
    v As Integer
    inner As Link95
End Type
Private Type Link97
    v As Integer
    inner As Link96
End Type
Private Type Link98
    v As Integer
    inner As Link97
End Type
Private Type Link99
    v As Integer
    inner As Link98
End Type
Private Type Link100
    v As Integer
    inner As Link99
End Type
Private Type Link101
    v As Integer
    inner As Link100
End Type
Private Type Link102
    v As Integer
    inner As Link101
End Type
Private Type Link103
    v As Integer
    inner As Link102
End Type
Private Type Link104
    v As Integer
    inner As Link103
End Type
Private Type Link105
    v As Integer
    inner As Link104
End Type
Private Type Link106
    v As Integer
    inner As Link105
End Type
Private Type Link107
    v As Integer
    inner As Link106
End Type
Private Type Link108
    v As Integer
    inner As Link107
End Type
Private Type Link109
    v As Integer
    inner As Link108
End Type
Private Type Link110
    v As Integer
    inner As Link109
End Type
Private Type Link111
    v As Integer
    inner As Link110
End Type
Private Type Link112
    v As Integer
    inner As Link111
End Type
Private Type Link113
    v As Integer
    inner As Link112
End Type
Private Type Link114
    v As Integer
    inner As Link113
End Type
Private Type Link115
    v As Integer
    inner As Link114
End Type
Private Type Link116
    v As Integer
    inner As Link115
End Type
Private Type Link117
    v As Integer
    inner As Link116
End Type
Private Type Link118
    v As Integer
    inner As Link117
End Type
Private Type Link119
    v As Integer
    inner As Link118
End Type
Private Type Link120
    v As Integer
    inner As Link119
End Type
Private Type Link121
    v As Integer
    inner As Link120
End Type
Private Type Link122
    v As Integer
    inner As Link121
End Type
Private Type Link123
    v As Integer
    inner As Link122
End Type
Private Type Link124
    v As Integer
    inner As Link123
End Type
Private Type Link125
    v As Integer
    inner As Link124
End Type
Private Type Link126
    v As Integer
    inner As Link125
End Type
Private Type Link127
    v As Integer
    inner As Link126
End Type
Private Type Link128
    v As Integer
    inner As Link127
End Type
Private Type Link129
    v As Integer
    inner As Link128
End Type
Private Type Link130
    v As Integer
    inner As Link129
End Type
Private Type Link131
    v As Integer
    inner As Link130
End Type
Private Type Link132
    v As Integer
    inner As Link131
End Type
Private Type Link133
    v As Integer
    inner As Link132
End Type
Private Type Link134
    v As Integer
    inner As Link133
End Type
Private Type Link135
    v As Integer
    inner As Link134
End Type
Private Type Link136
    v As Integer
    inner As Link135
End Type
Private Type Link137
    v As Integer
    inner As Link136
End Type
Private Type Link138
    v As Integer
    inner As Link137
End Type
Private Type Link139
    v As Integer
    inner As Link138
End Type
Private Type Link140
    v As Integer
    inner As Link139
End Type
Private Type Link141
    v As Integer
    inner As Link140
End Type
Private Type Link142
    v As Integer
    inner As Link141
End Type
Private Type Link143
    v As Integer
    inner As Link142
End Type
Private Type Link144
    v As Integer
    inner As Link143
End Type
Private Type Link145
    v As Integer
    inner As Link144
End Type
Private Type Link146
    v As Integer
    inner As Link145
End Type
Private Type Link147
    v As Integer
    inner As Link146
End Type
Private Type Link148
    v As Integer
    inner As Link147
End Type
Private Type Link149
    v As Integer
    inner As Link148
End Type
Private Type Link150
    v As Integer
    inner As Link149
End Type
Private Type Link151
    v As Integer
    inner As Link150
End Type
Private Type Link152
    v As Integer
    inner As Link151
End Type
Private Type Link153
    v As Integer
    inner As Link152
End Type
Private Type Link154
    v As Integer
    inner As Link153
End Type
Private Type Link155
    v As Integer
    inner As Link154
End Type
Private Type Link156
    v As Integer
    inner As Link155
End Type
Private Type Link157
    v As Integer
    inner As Link156
End Type
Private Type Link158
    v As Integer
    inner As Link157
End Type
Private Type Link159
    v As Integer
    inner As Link158
End Type
Private Type Link160
    v As Integer
    inner As Link159
End Type
Private Type Link161
    v As Integer
    inner As Link160
End Type
Private Type Link162
    v As Integer
    inner As Link161
End Type
Private Type Link163
    v As Integer
    inner As Link162
End Type
Private Type Link164
    v As Integer
    inner As Link163
End Type
Private Type Link165
    v As Integer
    inner As Link164
End Type
Private Type Link166
    v As Integer
    inner As Link165
End Type
Private Type Link167
    v As Integer
    inner As Link166
End Type
Private Type Link168
    v As Integer
    inner As Link167
End Type
Private Type Link169
    v As Integer
    inner As Link168
End Type
Private Type Link170
    v As Integer
    inner As Link169
End Type
Private Type Link171
    v As Integer
    inner As Link170
End Type
Private Type Link172
    v As Integer
    inner As Link171
End Type
Private Type Link173
    v As Integer
    inner As Link172
End Type
Private Type Link174
    v As Integer
    inner As Link173
End Type
Private Type Link175
    v As Integer
    inner As Link174
End Type
Private Type Link176
    v As Integer
    inner As Link175
End Type
Private Type Link177
    v As Integer
    inner As Link176
End Type
Private Type Link178
    v As Integer
    inner As Link177
End Type
Private Type Link179
    v As Integer
    inner As Link178
End Type
Private Type Link180
    v As Integer
    inner As Link179
End Type
Private Type Link181
    v As Integer
    inner As Link180
End Type
Private Type Link182
    v As Integer
    inner As Link181
End Type
Private Type Link183
    v As Integer
    inner As Link182
End Type
Private Type Link184
    v As Integer
    inner As Link183
End Type
Private Type Link185
    v As Integer
    inner As Link184
End Type
Private Type Link186
    v As Integer
    inner As Link185
End Type
Private Type Link187
    v As Integer
    inner As Link186
End Type
Private Type Link188
    v As Integer
    inner As Link187
End Type
Private Type Link189
    v As Integer
    inner As Link188
End Type
Private Type Link190
    v As Integer
    inner As Link189
End Type
Private Type Link191
    v As Integer
    inner As Link190
End Type
Private Type Link192
    v As Integer
    inner As Link191
End Type
Private Type Link193
    v As Integer
    inner As Link192
End Type
Private Type Link194
    v As Integer
    inner As Link193
End Type
Private Type Link195
    v As Integer
    inner As Link194
End Type
Private Type Link196
    v As Integer
    inner As Link195
End Type
Private Type Link197
    v As Integer
    inner As Link196
End Type
Private Type Link198
    v As Integer
    inner As Link197
End Type
Private Type Link199
    v As Integer
    inner As Link198
End Type
Private Type Link200
    v As Integer
    inner As Link199
End Type
Private Type Link201
    v As Integer
    inner As Link200
End Type
Private Type Link202
    v As Integer
    inner As Link201
End Type
Private Type Link203
    v As Integer
    inner As Link202
End Type
Private Type Link204
    v As Integer
    inner As Link203
End Type
Private Type Link205
    v As Integer
    inner As Link204
End Type
Private Type Link206
    v As Integer
    inner As Link205
End Type
Private Type Link207
    v As Integer
    inner As Link206
End Type
Private Type Link208
    v As Integer
    inner As Link207
End Type
Private Type Link209
    v As Integer
    inner As Link208
End Type
Private Type Link210
    v As Integer
    inner As Link209
End Type
Private Type Link211
    v As Integer
    inner As Link210
End Type
Private Type Link212
    v As Integer
    inner As Link211
End Type
Private Type Link213
    v As Integer
    inner As Link212
End Type
Private Type Link214
    v As Integer
    inner As Link213
End Type
Private Type Link215
    v As Integer
    inner As Link214
End Type
Private Type Link216
    v As Integer
    inner As Link215
End Type
Private Type Link217
    v As Integer
    inner As Link216
End Type
Private Type Link218
    v As Integer
    inner As Link217
End Type
Private Type Link219
    v As Integer
    inner As Link218
End Type
Private Type Link220
    v As Integer
    inner As Link219
End Type
Private Type Link221
    v As Integer
    inner As Link220
End Type
Private Type Link222
    v As Integer
    inner As Link221
End Type
Private Type Link223
    v As Integer
    inner As Link222
End Type
Private Type Link224
    v As Integer
    inner As Link223
End Type
Private Type Link225
    v As Integer
    inner As Link224
End Type
Private Type Link226
    v As Integer
    inner As Link225
End Type
Private Type Link227
    v As Integer
    inner As Link226
End Type
Private Type Link228
    v As Integer
    inner As Link227
End Type
Private Type Link229
    v As Integer
    inner As Link228
End Type
Private Type Link230
    v As Integer
    inner As Link229
End Type
Private Type Link231
    v As Integer
    inner As Link230
End Type
Private Type Link232
    v As Integer
    inner As Link231
End Type
Private Type Link233
    v As Integer
    inner As Link232
End Type
Private Type Link234
    v As Integer
    inner As Link233
End Type
Private Type Link235
    v As Integer
    inner As Link234
End Type
Private Type Link236
    v As Integer
    inner As Link235
End Type
Private Type Link237
    v As Integer
    inner As Link236
End Type
Private Type Link238
    v As Integer
    inner As Link237
End Type
Private Type Link239
    v As Integer
    inner As Link238
End Type
Private Type Link240
    v As Integer
    inner As Link239
End Type
Private Type Link241
    v As Integer
    inner As Link240
End Type
Private Type Link242
    v As Integer
    inner As Link241
End Type
Private Type Link243
    v As Integer
    inner As Link242
End Type
Private Type Link244
    v As Integer
    inner As Link243
End Type
Private Type Link245
    v As Integer
    inner As Link244
End Type
Private Type Link246
    v As Integer
    inner As Link245
End Type
Private Type Link247
    v As Integer
    inner As Link246
End Type
Private Type Link248
    v As Integer
    inner As Link247
End Type
Private Type Link249
    v As Integer
    inner As Link248
End Type
Private Type Link250
    v As Integer
    inner As Link249
End Type
Private Type Link251
    v As Integer
    inner As Link250
End Type
Private Type Link252
    v As Integer
    inner As Link251
End Type
Private Type Link253
    v As Integer
    inner As Link252
End Type
Private Type Link254
    v As Integer
    inner As Link253
End Type
Private Type Link255
    v As Integer
    inner As Link254
End Type
Private Type Link256
    v As Integer
    inner As Link255
End Type
Private Type Link257
    v As Integer
    inner As Link256
End Type
Private Type Link258
    v As Integer
    inner As Link257
End Type
Private Type Link259
    v As Integer
    inner As Link258
End Type
Private Type Link260
    v As Integer
    inner As Link259
End Type
Private Type Link261
    v As Integer
    inner As Link260
End Type
Private Type Link262
    v As Integer
    inner As Link261
End Type
Private Type Link263
    v As Integer
    inner As Link262
End Type
Private Type Link264
    v As Integer
    inner As Link263
End Type
Private Type Link265
    v As Integer
    inner As Link264
End Type
Private Type Link266
    v As Integer
    inner As Link265
End Type
Private Type Link267
    v As Integer
    inner As Link266
End Type
Private Type Link268
    v As Integer
    inner As Link267
End Type
Private Type Link269
    v As Integer
    inner As Link268
End Type
Private Type Link270
    v As Integer
    inner As Link269
End Type
Private Type Link271
    v As Integer
    inner As Link270
End Type
Private Type Link272
    v As Integer
    inner As Link271
End Type
Private Type Link273
    v As Integer
    inner As Link272
End Type
Private Type Link274
    v As Integer
    inner As Link273
End Type
Private Type Link275
    v As Integer
    inner As Link274
End Type
Private Type Link276
    v As Integer
    inner As Link275
End Type
Private Type Link277
    v As Integer
    inner As Link276
End Type
Private Type Link278
    v As Integer
    inner As Link277
End Type
Private Type Link279
    v As Integer
    inner As Link278
End Type
Private Type Link280
    v As Integer
    inner As Link279
End Type
Private Type Link281
    v As Integer
    inner As Link280
End Type
Private Type Link282
    v As Integer
    inner As Link281
End Type
Private Type Link283
    v As Integer
    inner As Link282
End Type
Private Type Link284
    v As Integer
    inner As Link283
End Type
Private Type Link285
    v As Integer
    inner As Link284
End Type
Private Type Link286
    v As Integer
    inner As Link285
End Type
Private Type Link287
    v As Integer
    inner As Link286
End Type
Private Type Link288
    v As Integer
    inner As Link287
End Type
Private Type Link289
    v As Integer
    inner As Link288
End Type
Private Type Link290
    v As Integer
    inner As Link289
End Type
Private Type Link291
    v As Integer
    inner As Link290
End Type
Private Type Link292
    v As Integer
    inner As Link291
End Type
Private Type Link293
    v As Integer
    inner As Link292
End Type
Private Type Link294
    v As Integer
    inner As Link293
End Type
Private Type Link295
    v As Integer
    inner As Link294
End Type
Private Type Link296
    v As Integer
    inner As Link295
End Type
Private Type Link297
    v As Integer
    inner As Link296
End Type
Private Type Link298
    v As Integer
    inner As Link297
End Type
Private Type Link299
    v As Integer
    inner As Link298
End Type
Private s As Link299
Private t As Link297

Public Sub Main()
    s.v = 3
    s.inner.v = 4
    s.inner.inner.v = 5
    s.inner.inner.inner.v = 6
    t = s.inner.inner
    Debug.Print CStr(s.v) & " " & CStr(s.inner.v) ' expect-console: 3 4
    Debug.Print CStr(t.v) & " " & CStr(t.inner.v) ' expect-console: 5 6
    Debug.Print CStr(t.inner.inner.v) ' expect-console: 0
End Sub
